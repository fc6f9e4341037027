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
        {{"vend", "150", "--authorization-first", "--selection-first"},
         Action::Vend,
         1,
         19,
         150,
         1,
         true,
         60},
        {{"--help"}, Action::Help, 1, 19, 0, 1, true, 60},
        {{"help"}, Action::Help, 1, 19, 0, 1, true, 60},
        {{"vend", "--help"}, Action::Help, 1, 19, 0, 1, true, 60},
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

TEST(ReaderCommandLine, RefusedWithAReasonThatNamesTheProblem) {
    const struct {
        std::vector<std::string> words;
        std::string named; // a part of the problem
    } refused[] = {
        {{}, "no command"},
        {{"pay"}, "pay"},
        {{"vend"}, "AMOUNT"},
        {{"vend", "0"}, "AMOUNT"},
        {{"vend", "-5"}, "AMOUNT"},
        {{"vend", "1.50"}, "AMOUNT"},
        {{"vend", "150", "x"}, "PRODUCT"},
        {{"vend", "150", "3", "4"}, "4"},
        {{"vend", "150", "--timeout"}, "--timeout"},
        {{"vend", "150", "--timeout", "0"}, "--timeout"},
        {{"detect", "--ports", "9-3"}, "--ports"},
        {{"detect", "--ports", "0-3"}, "--ports"},
        {{"detect", "--ports", "3"}, "--ports"},
        {{"detect", "--timeout", "5"}, "--timeout"},
        {{"detect", "--bogus"}, "--bogus"},
        {{"monitor", "extra"}, "extra"},
        {{"vend", "99999999999"}, "AMOUNT"},
    };
    for (const auto& c : refused) {
        Arguments arguments;
        std::string problem;
        EXPECT_FALSE(ParseArguments(c.words, arguments, problem)) << c.named;
        EXPECT_NE(problem.find(c.named), std::string::npos) << problem;
    }
}

} // namespace
} // namespace cassivo::reader_tool
