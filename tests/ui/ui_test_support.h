// Helpers for driving the program's real dialogs under Wine: the dialog runs modally on a thread
// of its own, as it would on the program's user-interface thread, while the test finds its
// windows, sends them messages and waits, up to a deadline, for what it expects.
#pragma once

#include "platform/clock.h"
#include "settings/registry_key.h"
#include "settings/registry_settings.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/window_text.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cassivo::testing {

constexpr std::chrono::milliseconds kDeadline = std::chrono::seconds{20};

// Polls condition until it holds or the deadline passes; the result of the last poll.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kDeadline) {
    constexpr std::chrono::milliseconds kPollStep{10};
    const std::chrono::milliseconds deadline = SystemClock().Now() + timeout;
    while (!condition()) {
        if (SystemClock().Now() > deadline)
            return condition();
        Sleep(static_cast<DWORD>(kPollStep.count()));
    }
    return true;
}

// The top-level windows of a thread, message boxes and popup menus included.
inline std::vector<HWND> ThreadWindows(DWORD threadId) {
    std::vector<HWND> windows;
    EnumThreadWindows(
        threadId,
        [](HWND window, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

inline std::wstring ClassName(HWND window) {
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

inline std::wstring ItemText(HWND dialog, int id) {
    return WindowText(GetDlgItem(dialog, id));
}

// A window's rectangle in the client coordinates of its parent.
inline RECT RectInParent(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Runs a function that shows a dialog modally on a thread of its own. The destructor closes
// whatever the thread still shows and waits for the thread.
class ModalRun {
public:
    explicit ModalRun(std::function<void()> run)
        : thread([this, run = std::move(run)] {
              threadId = GetCurrentThreadId();
              run();
              finished = true;
          }) {
        WaitUntil([this] { return threadId != 0; });
    }
    ~ModalRun() {
        while (!finished) {
            EndMenu();
            for (HWND window : ThreadWindows(threadId))
                PostMessageW(window, WM_CLOSE, 0, 0);
            WaitUntil([this] { return finished.load(); }, std::chrono::milliseconds{200});
        }
        thread.join();
    }
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;

    DWORD ThreadId() const { return threadId; }
    bool Finished() const { return finished; }
    bool WaitForEnd(std::chrono::milliseconds timeout = kDeadline) {
        return WaitUntil([this] { return finished.load(); }, timeout);
    }

    // The first window of the thread with this class and caption (any caption when empty), once
    // it is visible; null at the deadline.
    HWND WaitForWindow(const std::wstring& className, const std::wstring& caption = {},
                       std::chrono::milliseconds timeout = kDeadline) {
        HWND found = nullptr;
        WaitUntil(
            [&] {
                for (HWND window : ThreadWindows(threadId))
                    if (IsWindowVisible(window) && ClassName(window) == className &&
                        (caption.empty() || WindowText(window) == caption)) {
                        found = window;
                        return true;
                    }
                return false;
            },
            timeout);
        return found;
    }

private:
    std::atomic<DWORD> threadId = 0;
    std::atomic<bool> finished = false;
    std::thread thread;
};

// Answers every message box with a given button (IDOK unless told) and records what it showed.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK) : answer(answer) {
        previous = SetMessageBoxHandler([this](const MessageBoxRequest& request) {
            std::lock_guard<std::mutex> guard(lock);
            shown.push_back(request);
            return this->answer;
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHandler(std::move(previous)); }

    std::vector<MessageBoxRequest> Shown() const {
        std::lock_guard<std::mutex> guard(lock);
        return shown;
    }
    std::size_t Count() const { return Shown().size(); }
    // The button the next message boxes are answered with.
    void AnswerWith(int button) {
        std::lock_guard<std::mutex> guard(lock);
        answer = button;
    }

private:
    mutable std::mutex lock;
    int answer;
    std::vector<MessageBoxRequest> shown;
    MessageBoxHandler previous;
};

// Answers file dialogs with the paths queued (nothing, i.e. cancel, when none is left) and
// records the requests.
class FileDialogRecorder {
public:
    FileDialogRecorder() {
        previous =
            SetFileDialogHandler([this](const FileDialogRequest& request) -> std::optional<std::wstring> {
                std::lock_guard<std::mutex> guard(lock);
                requests.push_back(request);
                if (answers.empty())
                    return std::nullopt;
                std::optional<std::wstring> answer = answers.front();
                answers.pop_front();
                return answer;
            });
    }
    ~FileDialogRecorder() { SetFileDialogHandler(std::move(previous)); }

    void Answer(std::optional<std::wstring> path) {
        std::lock_guard<std::mutex> guard(lock);
        answers.push_back(std::move(path));
    }
    std::vector<FileDialogRequest> Requests() const {
        std::lock_guard<std::mutex> guard(lock);
        return requests;
    }

private:
    mutable std::mutex lock;
    std::deque<std::optional<std::wstring>> answers;
    std::vector<FileDialogRequest> requests;
    FileDialogHandler previous;
};

// A registry key of the test's own under HKEY_CURRENT_USER, deleted with everything in it.
class TestRegistryKey {
public:
    TestRegistryKey() {
        static std::atomic<int> counter = 0;
        path = std::wstring(kRoot) + L"\\ui-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(++counter);
        RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    }
    ~TestRegistryKey() {
        RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, kRoot); // only when no other run uses it
    }
    TestRegistryKey(const TestRegistryKey&) = delete;
    TestRegistryKey& operator=(const TestRegistryKey&) = delete;

    std::unique_ptr<RegistryKey> Key() const { return CurrentUserRegistryKey(path); }
    bool HasValue(const std::wstring& name) const {
        return RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_ANY, nullptr, nullptr,
                            nullptr) == ERROR_SUCCESS;
    }
    void DeleteKey() const { RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()); }
    void Store(const Settings& settings) const { SaveSettings(*Key(), settings); }
    Settings Stored() const {
        Settings settings;
        LoadSettings(*Key(), settings);
        return settings;
    }

    std::wstring path;

private:
    static constexpr wchar_t kRoot[] = L"SOFTWARE\\CassivoTests";
};

} // namespace cassivo::testing
