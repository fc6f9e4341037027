#include "ui/running_instance.h"

#include "platform/clock.h"
#include "settings/instance_name.h"

namespace cassivo {

namespace {

constexpr std::chrono::milliseconds kLookPeriod{250};

struct MarkedWindowSearch {
    const wchar_t* name;
    HWND found = nullptr;
};

BOOL CALLBACK CheckMark(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<MarkedWindowSearch*>(lParam);
    if (GetPropW(window, search->name) == nullptr)
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND FindMarkedWindow(const std::wstring& name) {
    MarkedWindowSearch search{name.c_str()};
    EnumWindows(CheckMark, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Windows lets a process that was just started by the user bring a window to the front, and this
// one hands that right on to the window's process. The restore is posted, so that a running
// instance whose window is busy (waiting for the photo booth) cannot hold this start.
void BringToFront(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    AllowSetForegroundWindow(process);
    if (IsIconic(window))
        ShowWindowAsync(window, SW_RESTORE);
    SetForegroundWindow(window);
}

} // namespace

InstanceLock::InstanceLock(const std::wstring& settingsKeyPath)
    : name(InstanceName(settingsKeyPath)), mutex(CreateMutexW(nullptr, FALSE, name.c_str())) {}

InstanceLock::~InstanceLock() {
    if (held)
        ReleaseMutex(mutex);
    if (mutex != nullptr)
        CloseHandle(mutex);
}

InstanceClaim InstanceLock::Claim(std::chrono::milliseconds wait) {
    if (mutex == nullptr)
        return InstanceClaim::Taken;
    const std::chrono::milliseconds deadline = SystemClock().Now() + wait;
    for (std::chrono::milliseconds slice{0};; slice = kLookPeriod) {
        DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(slice.count()));
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
            held = true;
            return InstanceClaim::Taken;
        }
        if (HWND window = FindMarkedWindow(name)) {
            BringToFront(window);
            return InstanceClaim::ShownRunning;
        }
        if (SystemClock().Now() >= deadline)
            return InstanceClaim::RunningUnseen;
    }
}

void MarkRunningInstanceWindow(HWND window, const std::wstring& settingsKeyPath) {
    SetPropW(window, InstanceName(settingsKeyPath).c_str(), window);
}

void UnmarkRunningInstanceWindow(HWND window, const std::wstring& settingsKeyPath) {
    RemovePropW(window, InstanceName(settingsKeyPath).c_str());
}

} // namespace cassivo
