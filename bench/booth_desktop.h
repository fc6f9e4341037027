// The photo booth application of the native benchmarks: one window on an in-memory desktop whose
// caption shows the booth's status. On "Payment accepted" it starts taking photos at once, before
// the message counts as delivered, as the photo booth simulator does. With a log file it writes
// the photo booth simulator's log lines, so that both are measured by the same report.
#pragma once

#include "booth_actions.h"
#include "support/fake_desktop.h"
#include "wall_clock.h"

#include "platform/text.h"

#include <cstdio>
#include <string>

namespace cassivo::bench {

class BoothDesktop : public testing::FakeDesktop {
public:
    explicit BoothDesktop(std::FILE* log = nullptr) : log(log) {}

    void Show(const std::wstring& status) {
        SetText(window, kBoothCaptionPrefix + status);
        Log("status \"" + WideToUtf8(status) + "\"");
    }

    CopyDataOutcome SendCopyData(WindowHandle target, std::uintptr_t dwData, const void* data,
                                 std::uint32_t byteCount) override {
        CopyDataOutcome outcome = FakeDesktop::SendCopyData(target, dwData, data, byteCount);
        if (sent.empty())
            return outcome;
        std::wstring text = sent.back().Text();
        sent.clear(); // the benchmark keeps no record of its own that grows
        Log("WM_COPYDATA to fotivo: dwData=" + std::to_string(dwData) +
            " cbData=" + std::to_string(byteCount) + " text=\"" + WideToUtf8(text) + "\"");
        if (text == kAccepted) {
            ++accepted;
            Show(kTakingPhotos);
        }
        return outcome;
    }

    int accepted = 0; // "Payment accepted" messages received

private:
    void Log(const std::string& line) {
        if (log == nullptr)
            return;
        std::fprintf(log, "%s %s\n", TimeOfDayText().c_str(), line.c_str());
        std::fflush(log);
    }

    std::FILE* log;
    WindowHandle window = AddWindow(std::wstring(kBoothCaptionPrefix) + kTakingPhotos);
};

} // namespace cassivo::bench
