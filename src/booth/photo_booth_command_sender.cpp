#include "booth/photo_booth_command_sender.h"

#include "platform/text.h"

#include <algorithm>
#include <array>

namespace cassivo {

void SendPhotoBoothCommand(Desktop& desktop, EventSink& events, WindowHandle targetWindow,
                           const std::wstring& command) {
    if (command.empty() || targetWindow == 0)
        return;
    std::u16string units = ToUtf16(command);
    if (units.size() >= kCommandBufferUnits) {
        events.AddLogLine(L"Photo booth command not sent: it is too long to send (" +
                          std::to_wstring(units.size()) + L" characters, at most " +
                          std::to_wstring(kCommandBufferUnits - 1) + L")");
        return;
    }
    events.AddLogLine(L"Sending photo booth command: " + command);

    std::array<char16_t, kCommandBufferUnits> buffer;
    std::copy(units.begin(), units.end(), buffer.begin());
    buffer[units.size()] = 0;
    auto byteCount = static_cast<std::uint32_t>(units.size() * sizeof(char16_t));
    CopyDataOutcome outcome =
        desktop.SendCopyData(targetWindow, kPhotoBoothCommandData, buffer.data(), byteCount);
    // Windows does not let a program pass messages to one that runs with higher privileges; the
    // command is then lost, which the operator has to know about. Other failures (the window has
    // gone, the application does not handle the message) stay unreported.
    if (outcome.result == 0 && outcome.lastError == kErrorAccessDenied)
        events.AddLogLine(L"Photo booth command could not be delivered: the photo booth application runs "
                          L"with higher privileges than Cassivo");
}

} // namespace cassivo
