#include "sim_options.h"

#include <gtest/gtest.h>

namespace boothsim {
namespace {

SimOptions Parsed(const std::vector<std::wstring>& args) {
    SimOptions options;
    std::wstring error;
    EXPECT_TRUE(ParseOptions(args, options, error)) << error;
    return options;
}

TEST(BoothSimOptions, DefaultsFollowTheMode) {
    const SimOptions defaults = Parsed({});
    EXPECT_EQ(defaults.mode, 0);
    EXPECT_EQ(defaults.windows, (std::vector{WindowKind::Booth, WindowKind::Main}));
    EXPECT_EQ(defaults.status, L"Ready");
    EXPECT_EQ(defaults.viscoraVersion, L"1.2");
    EXPECT_EQ(defaults.staticTexts, 4);
    EXPECT_EQ(defaults.logFile, L"");
    EXPECT_TRUE(defaults.reactions.empty());
    EXPECT_FALSE(defaults.help);
    EXPECT_EQ(Parsed({L"--mode", L"1"}).windows, std::vector{WindowKind::Viscora});
    EXPECT_EQ(Parsed({L"--mode", L"2"}).windows, (std::vector{WindowKind::Kiosk, WindowKind::Windowed}));
}

TEST(BoothSimOptions, EveryOptionWithTextBeyondAscii) {
    const SimOptions options =
        Parsed({L"--mode", L"2", L"--windows", L"decoy,kiosk", L"--status", L"Pr\x00eat \U0001F4F7", L"--log",
                L"C:\\temp\\booth \x20ac.txt", L"--static-texts", L"0", L"--viscora-version", L"2.0"});
    EXPECT_EQ(options.mode, 2);
    EXPECT_EQ(options.windows, (std::vector{WindowKind::Decoy, WindowKind::Kiosk}));
    EXPECT_EQ(options.status, L"Pr\x00eat \U0001F4F7");
    EXPECT_EQ(options.logFile, L"C:\\temp\\booth \x20ac.txt");
    EXPECT_EQ(options.staticTexts, 0);
    EXPECT_EQ(options.viscoraVersion, L"2.0");
}

TEST(BoothSimOptions, ReactionsKeepTheOrderOfTheirSteps) {
    const SimOptions options = Parsed({L"--on", L"Payment accepted", L"--show", L"Taking photos", L"--after",
                                       L"1.5", L"--show", L"Printing", L"--on", L"Cancel", L"--after",
                                       L"0.25", L"--show", L"Ready", L"--show", L"Idle"});
    ASSERT_EQ(options.reactions.size(), 2u);
    EXPECT_EQ(options.reactions[0].command, L"Payment accepted");
    ASSERT_EQ(options.reactions[0].steps.size(), 2u);
    EXPECT_EQ(options.reactions[0].steps[0].delay, std::chrono::milliseconds{0});
    EXPECT_EQ(options.reactions[0].steps[0].status, L"Taking photos");
    EXPECT_EQ(options.reactions[0].steps[1].delay, std::chrono::milliseconds{1500});
    EXPECT_EQ(options.reactions[0].steps[1].status, L"Printing");
    EXPECT_EQ(options.reactions[1].command, L"Cancel");
    ASSERT_EQ(options.reactions[1].steps.size(), 2u);
    EXPECT_EQ(options.reactions[1].steps[0].delay, std::chrono::milliseconds{250});
    EXPECT_EQ(options.reactions[1].steps[1].delay, std::chrono::milliseconds{0});
}

TEST(BoothSimOptions, HelpIsAskedFor) {
    for (const wchar_t* help : {L"--help", L"-h", L"/?"}) {
        SimOptions options;
        std::wstring error;
        EXPECT_TRUE(ParseOptions({L"--mode", L"1", help}, options, error)) << help;
        EXPECT_TRUE(options.help) << help;
    }
}

TEST(BoothSimOptions, BadUsageNamesTheProblem) {
    const struct {
        std::vector<std::wstring> args;
        std::wstring named; // a part of the error
    } cases[] = {
        {{L"--mode", L"3"}, L"--mode"},
        {{L"--mode", L"one"}, L"--mode"},
        {{L"--static-texts", L"10"}, L"--static-texts"},
        {{L"--status"}, L"--status"},
        {{L"--colour", L"red"}, L"--colour"},
        {{L"Ready"}, L"Ready"},
        {{L"--windows", L"main,nope"}, L"unknown window \"nope\""},
        {{L"--mode", L"1", L"--windows", L"main"}, L"window \"main\" does not belong to mode 1"},
        {{L"--show", L"Ready"}, L"--show"},
        {{L"--after", L"1", L"--on", L"Go", L"--show", L"Ready"}, L"--after"},
        {{L"--on", L"Go", L"--after", L"4000", L"--show", L"Ready"}, L"--after"},
        {{L"--on", L"Go", L"--after", L"-1", L"--show", L"Ready"}, L"--after"},
        {{L"--on", L"Go", L"--after", L"1", L"--on", L"Stop", L"--show", L"Ready"}, L"--after"},
        {{L"--on", L"Go", L"--show", L"Ready", L"--after", L"1"}, L"--after"},
        {{L"--on", L"Go", L"--show", L"Ready", L"--on", L"Stop"}, L"--on \"Stop\" has no --show"},
    };
    for (const auto& c : cases) {
        SimOptions options;
        std::wstring error;
        EXPECT_FALSE(ParseOptions(c.args, options, error)) << c.named;
        EXPECT_NE(error.find(c.named), std::wstring::npos) << error;
    }
}

} // namespace
} // namespace boothsim
