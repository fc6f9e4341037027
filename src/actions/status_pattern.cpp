#include "actions/status_pattern.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <vector>

namespace cassivo {

namespace {

#ifdef __GLIBCXX__
// The standard library's matcher that follows every path through the expression at once, one
// character of the text after the other, instead of backtracking. Its compiler refuses
// back-references, which this matcher cannot follow.
constexpr auto kSyntax = std::regex_constants::ECMAScript | std::regex_constants::__polynomial;
#else
constexpr auto kSyntax = std::regex_constants::ECMAScript;
#endif

// Counts in "{n,m}" above this are taken as this; the pattern is too large long before.
constexpr std::int64_t kCountCap = 1'000'000'000;

const wchar_t kBackReference[] = L"a back-reference (\\1 to \\9) is not supported: matching it may take "
                                 L"hours on a long status";
const wchar_t kNestedLookahead[] = L"a lookahead ((?= or (?!) inside another lookahead is not supported";
const wchar_t kLookaheadsTooLarge[] = L"the lookaheads ((?= or (?!) are too large together";
const wchar_t kTooDeep[] = L"the groups are nested too deep";
const wchar_t kNothingToRepeat[] = L"a *, +, ? or { } with nothing before it to repeat";
const wchar_t kTooLarge[] = L"it is too large (shorten it, or repeat less with { })";

// A group of the pattern while it is scanned, and the pattern itself as the outermost group; sizes
// are steps as kMaxPatternSize counts them.
struct Group {
    std::int64_t size = 0;
    std::int64_t lookaheadSize = 0; // the steps of it that lie in lookaheads
    std::int64_t lastSize = 0;      // what a repetition that follows would repeat
    std::int64_t lastLookaheadSize = 0;
    bool lookahead = false;
};

// The position of the "]" that closes the class opened at start, or of the last character when
// none does (the compiler refuses that). Closing at the first "]" that is not escaped can only
// count more of the pattern as outside the class.
std::size_t ClassEnd(const std::wstring& pattern, std::size_t start) {
    std::size_t at = start + 1;
    if (at < pattern.size() && pattern[at] == L'^')
        ++at;
    while (at < pattern.size()) {
        if (pattern[at] == L'\\')
            at += 2;
        else if (pattern[at] == L']')
            return at;
        else
            ++at;
    }
    return pattern.size() - 1;
}

struct Repetition {
    std::int64_t times = 0; // the most copies of the atom the matcher makes
    std::size_t end = 0;    // the position of the "}"
};

// The counted repetition "{n}", "{n,}" or "{n,m}" at start, or nothing when there is none.
std::optional<Repetition> CountedRepetition(const std::wstring& pattern, std::size_t start) {
    std::size_t at = start + 1;
    auto number = [&]() -> std::optional<std::int64_t> {
        const std::size_t first = at;
        std::int64_t value = 0;
        while (at < pattern.size() && pattern[at] >= L'0' && pattern[at] <= L'9')
            value = std::min(value * 10 + (pattern[at++] - L'0'), kCountCap);
        if (at == first)
            return std::nullopt;
        return value;
    };
    const std::optional<std::int64_t> least = number();
    if (!least || at >= pattern.size())
        return std::nullopt;
    std::int64_t times = *least;
    if (pattern[at] == L',') {
        ++at;
        const std::optional<std::int64_t> most = number();
        times = most ? std::max(*most, *least) : *least + 1;
    }
    if (at >= pattern.size() || pattern[at] != L'}')
        return std::nullopt;
    return Repetition{times, at};
}

// What the pattern's structure does not allow; its syntax is left to the compiler.
std::optional<std::wstring> StructureProblem(const std::wstring& pattern) {
    std::vector<Group> groups(1);
    auto add = [&](std::int64_t size, std::int64_t lookaheadSize, bool repeatable) {
        Group& group = groups.back();
        group.size += size;
        group.lookaheadSize += lookaheadSize;
        group.lastSize = repeatable ? size : 0;
        group.lastLookaheadSize = repeatable ? lookaheadSize : 0;
    };
    bool inLookahead = false;
    bool repeatable = false; // something precedes that a repetition may follow
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        // A repetition, too, may be followed: by the "?" that makes it lazy.
        const bool follows = repeatable;
        repeatable = pattern[at] != L'(' && pattern[at] != L'|';
        switch (pattern[at]) {
        case L'\\':
            if (at + 1 < pattern.size() && pattern[at + 1] >= L'1' && pattern[at + 1] <= L'9')
                return kBackReference;
            ++at;
            add(1, 0, true);
            break;
        case L'[':
            at = ClassEnd(pattern, at);
            add(1, 0, true);
            break;
        case L'(': {
            const bool lookahead = pattern.compare(at, 3, L"(?=") == 0 || pattern.compare(at, 3, L"(?!") == 0;
            if (lookahead && inLookahead)
                return kNestedLookahead;
            if (groups.size() > kMaxPatternNesting)
                return kTooDeep;
            inLookahead = inLookahead || lookahead;
            groups.push_back({.lookahead = lookahead});
            if (pattern.compare(at, 2, L"(?") == 0 && at + 2 < pattern.size())
                at += 2;
            break;
        }
        case L')': {
            if (groups.size() == 1) { // the compiler refuses it
                add(1, 0, true);
                break;
            }
            const Group closed = groups.back();
            groups.pop_back();
            if (closed.lookahead)
                inLookahead = false;
            add(closed.size + 2, closed.lookahead ? closed.size + 2 : closed.lookaheadSize, true);
            break;
        }
        case L'|':
            add(2, 0, false);
            break;
        case L'*':
        case L'+':
        case L'?':
            if (!follows)
                return kNothingToRepeat;
            add(2, 0, false);
            break;
        case L'{': {
            const std::optional<Repetition> repetition = CountedRepetition(pattern, at);
            if (!repetition) {
                add(1, 0, true);
                break;
            }
            if (!follows)
                return kNothingToRepeat;
            Group& group = groups.back();
            // The atom was counted once; the matcher makes up to times copies, each with a step of
            // its own to leave the repetition.
            add((group.lastSize + 2) * repetition->times, group.lastLookaheadSize * repetition->times, false);
            at = repetition->end;
            break;
        }
        default:
            add(1, 0, true);
            break;
        }
        if (groups.back().size > kMaxPatternSize)
            return kTooLarge;
        if (groups.back().lookaheadSize > kMaxLookaheadSize)
            return kLookaheadsTooLarge;
    }
    return std::nullopt;
}

std::wstring CompileProblem(std::regex_constants::error_type code) {
    namespace rc = std::regex_constants;
    switch (code) {
    case rc::error_collate:
    case rc::error_ctype:
        return L"an invalid name in [[: :]], [[. .]] or [[= =]]";
    case rc::error_escape:
        return L"an invalid escape, or a \\ at the end";
    case rc::error_backref:
        return kBackReference;
    case rc::error_brack:
        return L"a [ without its ]";
    case rc::error_paren:
        return L"the parentheses ( ) do not pair up";
    case rc::error_brace:
        return L"a { without its }";
    case rc::error_badbrace:
        return L"an invalid count in { }";
    case rc::error_range:
        return L"an invalid range in [ ]";
    case rc::error_badrepeat:
        return kNothingToRepeat;
    default:
        return kTooLarge;
    }
}

} // namespace

StatusRegex::StatusRegex(const std::wstring& pattern) {
    problem = StructureProblem(pattern);
    if (problem)
        return;
    try {
        expression.emplace(pattern, kSyntax);
    } catch (const std::regex_error& error) {
        problem = CompileProblem(error.code());
    } catch (const std::exception&) {
        problem = kTooLarge;
    }
}

bool StatusRegex::Matches(const std::wstring& text) const {
    if (!expression)
        return false;
    try {
        return std::regex_match(text, *expression);
    } catch (const std::exception&) {
        return false; // the matcher ran out of memory
    }
}

std::optional<std::wstring> StatusRegexProblem(const std::wstring& pattern) {
    return StatusRegex(pattern).Problem();
}

} // namespace cassivo
