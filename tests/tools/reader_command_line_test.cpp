#include "reader_command_line.h"

#include <gtest/gtest.h>

namespace cassivo::reader_tool {
namespace {

TEST(ReaderCommandLine, AcceptedCommands) {
    struct Case {
        std::vector<std::string> words;
        Action action;
        int first, last, amount, product;
        bool selectionFirst;
        int timeout;
    } cases[] = {
        {{"detect"}, Action::Detect, 1, 19, 0, 1, true, 60},
        {{"detect", "--ports", "3-3"}, Action::Detect, 3, 3, 0, 1, true, 60},
        {{"vend", "150", "3"}, Action::Vend, 1, 19, 150, 3, true, 60},
        {{"vend", "--authorization-first", "250", "--timeout", "5", "--ports", "2-9"},
         Action::Vend,
         2,
         9,
         250,
         1,
         false,
         5},
        {{"monitor", "--ports", "10-12"}, Action::Monitor, 10, 12, 0, 1, true, 60},
        {{"--help"}, Action::Help, 1, 19, 0, 1, true, 60},
    };
    for (const Case& c : cases) {
        Arguments arguments;
        std::string problem;
        ASSERT_TRUE(ParseArguments(c.words, arguments, problem)) << c.words[0] << ": " << problem;
        EXPECT_EQ(arguments.action, c.action);
        EXPECT_EQ(arguments.firstPort, c.first);
        EXPECT_EQ(arguments.lastPort, c.last);
        EXPECT_EQ(arguments.amount, c.amount);
        EXPECT_EQ(arguments.product, c.product);
        EXPECT_EQ(arguments.selectionFirst, c.selectionFirst);
        EXPECT_EQ(arguments.timeoutSeconds, c.timeout);
    }
}

TEST(ReaderCommandLine, RefusedWithAReason) {
    std::vector<std::vector<std::string>> refused = {
        {},
        {"pay"},
        {"vend"},
        {"vend", "0"},
        {"vend", "-5"},
        {"vend", "1.50"},
        {"vend", "150", "x"},
        {"vend", "150", "3", "4"},
        {"vend", "150", "--timeout"},
        {"vend", "150", "--timeout", "0"},
        {"detect", "--ports", "9-3"},
        {"detect", "--ports", "0-3"},
        {"detect", "--ports", "3"},
        {"detect", "--timeout", "5"},
        {"monitor", "extra"},
        {"vend", "99999999999"},
    };
    for (const auto& words : refused) {
        Arguments arguments;
        std::string problem;
        EXPECT_FALSE(ParseArguments(words, arguments, problem)) << (words.empty() ? "" : words.back());
        EXPECT_FALSE(problem.empty());
    }
}

} // namespace
} // namespace cassivo::reader_tool
