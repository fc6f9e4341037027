#include "platform/clock.h"

#include <windows.h>

namespace cassivo {

namespace {
class Win32Clock : public Clock {
public:
    std::chrono::milliseconds Now() override { return std::chrono::milliseconds{GetTickCount64()}; }
    void Sleep(std::chrono::milliseconds time) override { ::Sleep(static_cast<DWORD>(time.count())); }
};
} // namespace

Clock& SystemClock() {
    static Win32Clock clock;
    return clock;
}

bool LocalTimeNow(std::tm& out) {
    std::time_t now = std::time(nullptr);
    return localtime_s(&out, &now) == 0;
}

} // namespace cassivo
