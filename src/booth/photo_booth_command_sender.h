// Sends a photo booth command to the photo booth application: one WM_COPYDATA message with dwData
// 301 and the command's text in UTF-16 without its terminating zero.
#pragma once

#include "booth/desktop.h"
#include "booth/event_sink.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace cassivo {

constexpr std::uintptr_t kPhotoBoothCommandData = 301;
// The command is copied into a buffer of this many UTF-16 units, its terminating zero included.
constexpr std::size_t kCommandBufferUnits = 1024;

// What came of sending a command. Only Delivered means that the photo booth application has the
// command; the others say why not, and whether sending it again may help.
enum class CommandDelivery {
    Delivered,     // the photo booth application handled the message
    NothingToSend, // no command
    NoWindow,      // no window to send it to, or the window has closed: it may come back
    TooLong,       // the command does not fit the buffer: it can never be sent
    Refused,       // the system refused the message: the application runs with higher privileges
    NoAnswer,      // the application did not handle it in time or has stopped answering: it may
                   // still handle it later, so it is not sent again
};

// Nothing happens for an empty command or no target window. Otherwise the command is logged and
// sent, and the call returns once the photo booth application has handled it, or after
// kCopyDataTimeout at the latest. A command that was sent or refused and not delivered is
// reported with a line in events.
CommandDelivery SendPhotoBoothCommand(Desktop& desktop, EventSink& events, WindowHandle targetWindow,
                                      const std::wstring& command);

} // namespace cassivo
