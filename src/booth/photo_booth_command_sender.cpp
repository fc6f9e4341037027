#include "booth/photo_booth_command_sender.h"

#include "platform/text.h"

#include <algorithm>
#include <array>

namespace cassivo {

CommandDelivery SendPhotoBoothCommand(Desktop& desktop, EventSink& events, WindowHandle targetWindow,
                                      const std::wstring& command) {
    if (command.empty())
        return CommandDelivery::NothingToSend;
    if (targetWindow == 0)
        return CommandDelivery::NoWindow;
    std::u16string units = ToUtf16(command);
    if (units.size() >= kCommandBufferUnits) {
        events.AddLogLine(L"Photo booth command not sent: it is too long to send (" +
                          std::to_wstring(units.size()) + L" characters, at most " +
                          std::to_wstring(kCommandBufferUnits - 1) + L")");
        return CommandDelivery::TooLong;
    }
    events.AddLogLine(L"Sending photo booth command: " + command);

    std::array<char16_t, kCommandBufferUnits> buffer;
    std::copy(units.begin(), units.end(), buffer.begin());
    buffer[units.size()] = 0;
    auto byteCount = static_cast<std::uint32_t>(units.size() * sizeof(char16_t));
    CopyDataOutcome outcome =
        desktop.SendCopyData(targetWindow, kPhotoBoothCommandData, buffer.data(), byteCount);
    if (outcome.handled)
        return CommandDelivery::Delivered;
    // Windows does not let a program pass messages to one that runs with higher privileges.
    if (outcome.lastError == kErrorAccessDenied) {
        events.AddLogLine(L"Photo booth command could not be delivered: the photo booth application runs "
                          L"with higher privileges than Cassivo");
        return CommandDelivery::Refused;
    }
    if (outcome.lastError == kErrorTimeout) {
        events.AddLogLine(L"Photo booth command may not have been received: the photo booth application "
                          L"did not answer within " +
                          std::to_wstring(kCopyDataTimeout / std::chrono::seconds{1}) + L" s");
        return CommandDelivery::NoAnswer;
    }
    events.AddLogLine(L"Photo booth command not delivered: the photo booth window has closed");
    return CommandDelivery::NoWindow;
}

} // namespace cassivo
