#include "actions/status_pattern.h"

#include "platform/text.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace cassivo {
namespace {

// The patterns an operator writes match as the standard library's backtracking matcher matches
// them.
TEST(StatusRegex, MatchesTheWholeTextAsTheBacktrackingMatcherDoes) {
    const struct {
        const wchar_t* pattern;
        const wchar_t* text;
        bool matches;
    } cases[] = {
        {L"Ready", L"Ready", true},
        {L"Ready", L"- Ready", false},
        {L"Ready", L"ready", false},
        {L".*Ready.*", L"Photobooth - Ready for you", true},
        {L"^Ready$", L"Ready", true},
        {L"Ready$", L"Ready\n", false},
        {L"[A-Z][a-z]+ \\d{1,3}%", L"Printing 42%", true},
        {L"[A-Z][a-z]+ \\d{1,3}%", L"Printing 4242%", false},
        {L"[^0-9]*", L"Ready", true},
        {L"[^0-9]*", L"Ready 2", false},
        {L"\\s*\\w+\\s*", L"  Ready ", true},
        {L".*\\bReady\\b.*", L"Not Ready!", true},
        {L".*\\bReady\\b.*", L"NotReady", false},
        {L"(Ready|Start)\\d+", L"Start12", true},
        {L"(Ready|Start)\\d+", L"Stop12", false},
        {L"Ready|Ready for payment", L"Ready for payment", true},
        {L"(?:Wait)+ing", L"WaitWaiting", true},
        {L".*?Ready", L"- Ready", true},
        {L"Pay(?!ment).*", L"Pay now", true},
        {L"Pay(?!ment).*", L"Payment", false},
        {L"(?=.*\\d).*Ready.*", L"Ready 2", true},
        {L"\u00e9t\u00e9.*", L"\u00e9t\u00e9 2026", true},
        {L"\u00c9T\u00c9", L"\u00e9t\u00e9", false},
        {L"[\u00e9t]+", L"\u00e9t\u00e9", true},
        {L"\u3053\u3093\u306b\u3061\u306f.", L"\u3053\u3093\u306b\u3061\u306f!", true},
        {L"\\u00e9.", L"\u00e9t", true},
        {L"a{2}b{0,1}c{2,}", L"aaccc", true},
        {L"a{2}b{0,1}c{2,}", L"aac", false},
        {L"", L"", true},
    };
    for (const auto& c : cases) {
        const StatusRegex expression(c.pattern);
        EXPECT_EQ(expression.Problem(), std::nullopt) << "case " << (&c - cases);
        EXPECT_EQ(expression.Matches(c.text), c.matches) << "case " << (&c - cases);
        EXPECT_EQ(
            std::regex_match(std::wstring(c.text), std::wregex(c.pattern, std::regex_constants::ECMAScript)),
            c.matches)
            << "case " << (&c - cases);
    }
}

// Statuses as long as the finder reads (a window text of 1023 characters) against patterns that
// make a backtracking matcher try every way to split the text.
TEST(StatusRegex, AdversarialPatternsOverTheLongestStatusFinish) {
    const std::wstring status(1023, L'a');
    const struct {
        const wchar_t* pattern;
        bool matches;
    } cases[] = {
        {L"(.*)*Ready", false}, {L"(a|a)*b", false},         {L"(a*)*b", false},
        {L"((a+)+)+", true},    {L"(a|aa)*c", false},        {L"(.*a){20}", true},
        {L"((?!b).)*c", false}, {L"(a?){150}a{150}", false}, {L"(.*.*.*)*", true},
    };
    for (const auto& c : cases) {
        const StatusRegex expression(c.pattern);
        EXPECT_EQ(expression.Problem(), std::nullopt) << "case " << (&c - cases);
        EXPECT_EQ(expression.Matches(status), c.matches) << "case " << (&c - cases);
    }
}

TEST(StatusRegex, APatternThatCannotBeUsedNamesItsProblemAndMatchesNothing) {
    const std::wstring deep =
        std::wstring(kMaxPatternNesting + 1, L'(') + std::wstring(kMaxPatternNesting + 1, L')');
    const struct {
        std::wstring pattern;
        const wchar_t* problem;
    } cases[] = {
        {L"(", L"the parentheses ( ) do not pair up"},
        {L"Ready)", L"the parentheses ( ) do not pair up"},
        {L"[Ready", L"a [ without its ]"},
        {L"[z-a]", L"an invalid range in [ ]"},
        {L"*Ready", L"a *, +, ? or { } with nothing before it to repeat"},
        {L"a{2,1}", L"an invalid count in { }"},
        {L"Ready\\", L"an invalid escape, or a \\ at the end"},
        {L"[[:nonsense:]]", L"an invalid name in [[: :]], [[. .]] or [[= =]]"},
        {L"Ready|*", L"a *, +, ? or { } with nothing before it to repeat"},
        {L"Ready(+)", L"a *, +, ? or { } with nothing before it to repeat"},
        {L"{2}", L"a *, +, ? or { } with nothing before it to repeat"},
        // A back-reference, even one that would match.
        {L"(a)\\1",
         L"a back-reference (\\1 to \\9) is not supported: matching it may take hours on a long status"},
        {L"(.*)\\2(x)",
         L"a back-reference (\\1 to \\9) is not supported: matching it may take hours on a long status"},
        {L"(?=(?!a).)b", L"a lookahead ((?= or (?!) inside another lookahead is not supported"},
        {L"(?!" + std::wstring(40, L'a') + L")", L"the lookaheads ((?= or (?!) are too large together"},
        {L"((?!ab).){20}", L"the lookaheads ((?= or (?!) are too large together"},
        {deep, L"the groups are nested too deep"},
        {std::wstring(kMaxPatternSize + 1, L'a'), L"it is too large (shorten it, or repeat less with { })"},
        {L"(a{1000}){1000}", L"it is too large (shorten it, or repeat less with { })"},
        {L"x{99999999999999999999}", L"it is too large (shorten it, or repeat less with { })"},
        {L"(?:a?){1000}", L"it is too large (shorten it, or repeat less with { })"},
    };
    for (const auto& c : cases) {
        const StatusRegex expression(c.pattern);
        EXPECT_EQ(expression.Problem(), std::optional<std::wstring>(c.problem)) << "case " << (&c - cases);
        EXPECT_EQ(StatusRegexProblem(c.pattern), expression.Problem()) << "case " << (&c - cases);
        EXPECT_FALSE(expression.Matches(L"a")) << "case " << (&c - cases);
    }
    // An escaped backslash before a digit and "\0" are no back-references, a parenthesis in a class
    // is no group.
    EXPECT_EQ(StatusRegexProblem(L"[(]\\\\1a\\0?"), std::nullopt);
}

// The compiler and the matcher recurse once for each group, character and empty step: at the
// limits they still fit the stack of the window's thread.
TEST(StatusRegex, PatternsAtTheLimitsCompileAndMatch) {
    const int groups = kMaxPatternSize / 2 - 1;
    const struct {
        std::wstring pattern;
        std::wstring text;
        bool matches;
    } cases[] = {
        {std::wstring(kMaxPatternNesting, L'(') + L"a" + std::wstring(kMaxPatternNesting, L')'), L"a", true},
        {std::wstring(kMaxPatternSize, L'a'), std::wstring(kMaxPatternSize, L'a'), true},
        {std::wstring(kMaxPatternSize, L'a'), std::wstring(1023, L'a'), false},
        {[&] {
             std::wstring chain;
             for (int i = 0; i < groups; ++i)
                 chain += L"()";
             return chain + L"a";
         }(),
         L"a", true},
        {L"(?:a?){250}", std::wstring(250, L'a'), true},
        {L".{0,600}Ready", std::wstring(1023, L'a'), false},
        {L"(?!" + std::wstring(kMaxLookaheadSize - 2, L'a') + L").*", std::wstring(1023, L'a'), false},
    };
    for (const auto& c : cases) {
        const StatusRegex expression(c.pattern);
        EXPECT_EQ(expression.Problem(), std::nullopt) << "case " << (&c - cases);
        EXPECT_EQ(expression.Matches(c.text), c.matches) << "case " << (&c - cases);
    }
}

} // namespace
} // namespace cassivo
