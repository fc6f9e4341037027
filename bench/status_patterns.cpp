// bench-status-patterns: the time an action's regular expression takes over the longest status
// texts the finder reads (a window caption of 255 characters and a window text of 1023), for
// patterns that make a backtracking matcher try every way to split the text, and for the
// largest patterns the check lets through. Each figure is the median of RUNS matches (9 unless
// told) of the one pattern. Prints NAME=VALUE lines, in microseconds.
//
//   bench-status-patterns [RUNS]
#include "actions/status_pattern.h"
#include "booth/desktop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace cassivo;

namespace {

using Clock = std::chrono::steady_clock;

struct Case {
    const char* name;
    std::wstring pattern;
};

// Where each match's outcome goes, so that no match is left out.
volatile bool matchedSink = false;

double MedianMicroseconds(const StatusRegex& expression, const std::wstring& status, int runs) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        matchedSink = expression.Matches(status);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    // Characters of which the last differs from the status: read to the end at every
    // position.
    const std::wstring lookaheadAtLimit = std::wstring(kMaxLookaheadSize - 3, L'a') + L"b";
    const Case cases[] = {
        {"nested_star", L"(.*)*Ready"},
        {"alternation_star", L"(a|a)*Ready"},
        {"nested_plus", L"((a+)+)+Ready"},
        {"counted_optional", L"(a?){150}a{150}"},
        {"counted_any", L".{0,600}Ready"},
        {"twenty_splits", L"(.*a){20}"},
        {"lookahead_every_position", L"((?!Ready).)*"},
        {"largest_lookahead_every_position", L"((?!" + lookaheadAtLimit + L").)*Ready"},
        {"lookahead_to_the_end", L"((?!.*Ready).)*"},
        {"two_lookaheads_to_the_end", L"((?!.*X)(?!.*Y).)*"},
        {"largest_literal", std::wstring(kMaxPatternSize - 5, L'a') + L"Ready"},
        {"plain_prefix", L".*Ready.*"},
    };
    // The buffers hold the terminating null character too.
    for (const std::size_t length : {kCaptionBufferChars - 1, kTextBufferChars - 1}) {
        // All "a": every pattern runs over the whole text, and none of them finds its "Ready".
        const std::wstring status(length, L'a');
        for (const Case& c : cases) {
            const StatusRegex expression(c.pattern);
            if (expression.Problem()) {
                std::fprintf(stderr, "bench-status-patterns: %s is refused\n", c.name);
                return 1;
            }
            std::printf("%s_%zu_us=%.1f\n", c.name, length, MedianMicroseconds(expression, status, runs));
        }
    }
    return 0;
}
