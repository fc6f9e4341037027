// One Cassivo per user session and settings key. The running instance holds a named mutex from
// its start until it has let the adapter go, and marks its main window with a property of the
// same name (InstanceName); a second start finds that window, brings it to the front and gives
// way, so that only one program reads the photo booth, drives the adapter and numbers payments.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>

namespace cassivo {

enum class InstanceClaim {
    Taken,         // no other instance: this one runs
    ShownRunning,  // the running instance's main window was brought to the front
    RunningUnseen, // another instance holds the mutex but showed no main window while waited for
};

class InstanceLock {
public:
    // How long a running instance without a main window is waited for.
    static constexpr std::chrono::milliseconds kWaitForRunning = std::chrono::seconds{10};

    explicit InstanceLock(const std::wstring& settingsKeyPath);
    // Lets the mutex go when held (on the thread that took it), then closes it.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the mutex, also from an instance that ended without letting it go. While another
    // instance holds it, looks for that instance's main window every 250 ms: once found, it is
    // restored when minimised and brought to the front. An instance without one is starting or
    // ending, and is waited for up to wait. A mutex that cannot be made at all leaves the
    // program to run (Taken).
    InstanceClaim Claim(std::chrono::milliseconds wait = kWaitForRunning);

private:
    std::wstring name;
    HANDLE mutex = nullptr;
    bool held = false;
};

// The main window carries the mark while it exists, for a second start to find it.
void MarkRunningInstanceWindow(HWND window, const std::wstring& settingsKeyPath);
void UnmarkRunningInstanceWindow(HWND window, const std::wstring& settingsKeyPath);

} // namespace cassivo
