// The regular expressions of the actions: an ECMAScript expression that must match the whole photo
// booth status text. Every one is matched in time that grows no more than linearly with the status
// (a backtracking matcher would take seconds or forever on a pattern with nested repetition such as
// "(.*)*Ready"), and a pattern is checked before it is compiled so that neither the compiler nor
// the matcher, which both recurse, can run out of stack. What cannot be matched that way is
// refused with a reason the operator can read:
//   - a back-reference ("\1"): matching one may need time exponential in the status;
//   - a lookahead inside another lookahead, or lookaheads that are too large together: each
//     lookahead is matched again from every position of the status, so their cost grows with the
//     square of the status;
//   - groups nested deeper than kMaxPatternNesting, or a pattern larger than kMaxPatternSize once
//     its counted repetitions ("{n}") are written out.
// The edit-action dialog refuses such a pattern, the action settings file reports it, and the
// action engine logs it once and never matches it.
#pragma once

#include <optional>
#include <regex>
#include <string>

namespace cassivo {

// The deepest nesting of groups a pattern may have.
constexpr int kMaxPatternNesting = 100;
// The largest pattern, counted in the matcher's steps: one for each character, class or escape,
// two for each group, alternative and repetition; a counted repetition counts its group as often
// as it repeats it.
constexpr int kMaxPatternSize = 2000;
// The largest size of all the lookaheads of a pattern together, in the same steps.
constexpr int kMaxLookaheadSize = 16;

// Why pattern cannot be used as an action's regular expression, or nothing when it can.
std::optional<std::wstring> StatusRegexProblem(const std::wstring& pattern);

// A compiled action pattern.
class StatusRegex {
public:
    // Compiles pattern; Problem() tells why when it cannot be used.
    explicit StatusRegex(const std::wstring& pattern);

    // Why the pattern cannot be used, or nothing when it can.
    const std::optional<std::wstring>& Problem() const { return problem; }

    // Whether the expression matches the whole of text; a pattern that cannot be used matches
    // nothing.
    bool Matches(const std::wstring& text) const;

private:
    std::optional<std::wregex> expression;
    std::optional<std::wstring> problem;
};

} // namespace cassivo
