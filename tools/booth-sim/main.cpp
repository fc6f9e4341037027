// booth-sim: imitates the windows of a photo booth application for Cassivo's tests and demos.
// It shows a status in captions or static texts, logs every WM_COPYDATA it receives and changes
// its status by the reactions given on its command line and by commands on standard input.
#include "booth_windows.h"
#include "event_output.h"
#include "reaction_schedule.h"
#include "sim_options.h"
#include "tool_command_line.h"

#include "platform/clock.h"
#include "platform/text.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace boothsim {
namespace {

constexpr UINT kInputMessage = WM_APP + 1;
constexpr UINT_PTR kScheduleTimer = 1;
constexpr std::chrono::milliseconds kScheduleTick{50};

void WriteUtf8(std::FILE* stream, const std::wstring& text) {
    std::string bytes = cassivo::WideToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

// Runs the windows, the reactions and the commands read from standard input on one thread; the
// lines of standard input come from a thread of their own through a message-only window.
class Simulator {
public:
    Simulator(const SimOptions& options, EventOutput& output)
        : options(options), output(output),
          windows(options, [this](const ReceivedCommand& c) { OnCommand(c); }), schedule(options.reactions) {}

    int Run() {
        std::wstring error;
        if (!OpenControlWindow() || !windows.Open(error)) {
            WriteUtf8(stderr, L"booth-sim: " + (error.empty() ? L"cannot open its windows" : error) + L"\n");
            return 1;
        }
        for (const auto& window : windows.Windows()) {
            wchar_t handle[32];
            std::swprintf(handle, 32, L"0x%llX",
                          static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window->handle)));
            output.Line(L"window " + std::wstring(KindName(window->kind)) + L" " + handle + L" " +
                        Quote(BoothWindows::Caption(window->kind, options, options.status)));
        }
        output.Line(L"ready");
        SetTimer(control, kScheduleTimer, static_cast<UINT>(kScheduleTick.count()), nullptr);
        std::thread(ReadInput, input, control).detach();

        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        output.Line(L"quit");
        return 0;
    }

private:
    bool OpenControlWindow() {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = ControlProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"BoothSimControl";
        if (RegisterClassExW(&windowClass) == 0)
            return false;
        control = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
        if (control == nullptr)
            return false;
        SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return true;
    }

    static LRESULT CALLBACK ControlProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* simulator = reinterpret_cast<Simulator*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
        if (simulator != nullptr && message == kInputMessage) {
            simulator->TakeInput();
            return 0;
        }
        if (simulator != nullptr && message == WM_TIMER && wParam == kScheduleTimer) {
            simulator->ShowDue();
            return 0;
        }
        return DefWindowProcW(handle, message, wParam, lParam);
    }

    // The lines read from standard input, shared with the thread that reads them: it is never
    // joined, because it may be blocked in a read when the simulator ends.
    struct InputQueue {
        std::mutex lock;
        std::deque<std::wstring> lines;
    };

    // On its own thread: every line of standard input, then "quit" at its end.
    static void ReadInput(std::shared_ptr<InputQueue> input, HWND control) {
        std::string line;
        bool more = true;
        while (more) {
            more = static_cast<bool>(std::getline(std::cin, line));
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            {
                std::lock_guard<std::mutex> guard(input->lock);
                input->lines.push_back(more ? cassivo::Utf8ToWide(line) : L"quit");
            }
            PostMessageW(control, kInputMessage, 0, 0);
        }
    }

    void TakeInput() {
        std::deque<std::wstring> lines;
        {
            std::lock_guard<std::mutex> guard(input->lock);
            lines.swap(input->lines);
        }
        for (const std::wstring& line : lines) {
            if (line == L"quit") {
                PostQuitMessage(0);
                return;
            }
            if (line.starts_with(L"status ")) {
                schedule.Cancel();
                ShowStatus(line.substr(7));
            } else if (line.starts_with(L"hang ")) {
                Hang(line.substr(5));
            } else if (!line.empty()) {
                WriteUtf8(stderr,
                          L"booth-sim: unknown input \"" + line + L"\" (status TEXT, hang SECONDS, quit)\n");
            }
        }
    }

    // A hung application: its windows thread stops taking messages, so a sender's SendMessage
    // waits until it answers again.
    void Hang(const std::wstring& seconds) {
        wchar_t* end = nullptr;
        double value = std::wcstod(seconds.c_str(), &end);
        if (end == seconds.c_str() || *end != L'\0' || !(value >= 0 && value <= 3600)) {
            WriteUtf8(stderr, L"booth-sim: hang takes seconds from 0 to 3600\n");
            return;
        }
        const std::chrono::milliseconds hang{static_cast<std::chrono::milliseconds::rep>(value * 1000)};
        output.Line(L"hang " + seconds);
        Sleep(static_cast<DWORD>(hang.count()));
        output.Line(L"answering");
    }

    void OnCommand(const ReceivedCommand& command) {
        output.Line(L"WM_COPYDATA to " + std::wstring(KindName(command.kind)) + L": dwData=" +
                    std::to_wstring(command.dwData) + L" cbData=" + std::to_wstring(command.cbData) +
                    L" text=" + Quote(command.text));
        // Steps without a delay show before the sender's SendMessage returns.
        if (schedule.Start(command.text, cassivo::SystemClock().Now()))
            ShowDue();
    }

    void ShowDue() {
        for (const std::wstring& status : schedule.TakeDue(cassivo::SystemClock().Now()))
            ShowStatus(status);
    }

    void ShowStatus(const std::wstring& status) {
        windows.ShowStatus(status);
        output.Line(L"status " + Quote(status));
    }

    const SimOptions& options;
    EventOutput& output;
    BoothWindows windows;
    ReactionSchedule schedule;
    HWND control = nullptr;
    std::shared_ptr<InputQueue> input = std::make_shared<InputQueue>();
};

} // namespace
} // namespace boothsim

int wmain(int argc, wchar_t** argv) {
    using namespace boothsim;
    SimOptions options;
    std::wstring error;
    if (!ParseOptions(std::vector<std::wstring>(argv + 1, argv + argc), options, error))
        return cassivo::tool::ReportBadUsage("booth-sim", cassivo::WideToUtf8(error));
    if (options.help) {
        WriteUtf8(stdout, HelpText());
        return 0;
    }
    EventOutput output;
    if (!options.logFile.empty() && !output.OpenLogFile(options.logFile)) {
        WriteUtf8(stderr, L"booth-sim: cannot create the log file " + options.logFile + L"\n");
        return 1;
    }
    Simulator simulator(options, output);
    return simulator.Run();
}
