// bench-diagnostic-log: payments with the diagnostic log file on (debugLevel 6) while every append
// to it takes a stalled disk's time (2 s unless given). The in-process payment rig
// (tests/reliability/payment_rig.h) runs the reader session's own loop on the adapter model and the
// real controller's ticks on a manual clock; what is measured is the wall time of each call on
// the window's thread (a tick, the reader's news) and of each round of the reader's loop, and the
// time from the approval's line to "D,END" on the wire. Once the disk answers again every line is
// checked to be in the file in the order it was handed, with the count of those lost.
//
//   bench-diagnostic-log [PAYMENTS] [APPEND_MS]
#include "link/diagnostic_log.h"
#include "platform/text.h"
#include "reliability/payment_rig.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace cassivo;
using Wall = std::chrono::steady_clock;

namespace {

double MsSince(Wall::time_point start) {
    return std::chrono::duration<double, std::milli>(Wall::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int payments = argc > 1 ? std::atoi(argv[1]) : 3;
    const std::chrono::milliseconds append{argc > 2 ? std::atoi(argv[2]) : 2000};
    testing::TempFolder folder{"cassivo-bench-log-"};
    std::mutex lock;
    std::vector<std::string> handed, written;
    bool stalled = true;
    debugLevel = kDebugTraffic | kDebugFile;
    SetDiagnosticOutputs({[&](const std::wstring& line) {
                              std::lock_guard<std::mutex> guard(lock);
                              handed.push_back(WideToLogFileText(line));
                          },
                          [&](std::wstring& path) {
                              path = folder.path.wstring();
                              return true;
                          },
                          [&](const std::wstring&, const std::string& bytes) {
                              bool slow;
                              {
                                  std::lock_guard<std::mutex> guard(lock);
                                  slow = stalled;
                              }
                              if (slow)
                                  std::this_thread::sleep_for(append);
                              std::lock_guard<std::mutex> guard(lock);
                              written.push_back(bytes);
                              return true;
                          }});

    double longestWindowMs = 0, longestReaderMs = 0, longestEndMs = 0; // longestEndMs: a whole payment
    int paid = 0;
    Wall::time_point began = Wall::now();
    {
        testing::PaymentRig rig;
        rig.timeSteps = [&](bool window, double ms) {
            double& longest = window ? longestWindowMs : longestReaderMs;
            longest = std::max(longest, ms);
        };
        rig.ReachIdle();
        for (int i = 0; i < payments; ++i) {
            Wall::time_point start = Wall::now();
            if (!rig.Pay())
                break;
            ++paid;
            longestEndMs = std::max(longestEndMs, MsSince(start));
        }
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        stalled = false;
    }
    double paymentsMs = MsSince(began);
    Wall::time_point drain = Wall::now();
    bool drained = FlushDiagnosticLog(std::chrono::minutes(5));
    double drainMs = MsSince(drain);
    DiagnosticLog(L"after the stall");
    FlushDiagnosticLog(std::chrono::minutes(1));

    std::lock_guard<std::mutex> guard(lock);
    // The lines in the file are those handed, in order, but for the lost ones, whose count follows.
    std::size_t next = 0, inOrder = 0, lostTold = 0;
    for (const std::string& line : written) {
        if (line.find(" lines of the diagnostic log were lost") != std::string::npos) {
            ++lostTold;
            continue;
        }
        while (next < handed.size() && handed[next] != line)
            ++next;
        if (next < handed.size()) {
            ++inOrder;
            ++next;
        }
    }
    std::printf(
        "payments=%d\nappend_ms=%lld\nwindow_longest_ms=%.3f\nreader_round_longest_ms=%.3f\n"
        "payment_wall_longest_ms=%.1f\nlines_handed=%zu\nlines_written_in_order=%zu\n"
        "lines_out_of_order=%zu\nlost_counts_written=%zu\npayments_wall_ms=%.0f\ndrain_ms=%.0f\ndrained=%d\n",
        paid, static_cast<long long>(append.count()), longestWindowMs, longestReaderMs, longestEndMs,
        handed.size(), inOrder, written.size() - inOrder - lostTold, lostTold, paymentsMs, drainMs,
        drained ? 1 : 0);
    return paid == payments ? 0 : 1;
}
