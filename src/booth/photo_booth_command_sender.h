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

// Nothing happens for an empty command or no target window. Otherwise the command is logged and
// sent, and the call returns once the photo booth application has handled it. A command that
// does not fit the buffer is refused, and a message that the system refuses because the photo
// booth application runs with higher privileges is reported; both with a line in events.
void SendPhotoBoothCommand(Desktop& desktop, EventSink& events, WindowHandle targetWindow,
                           const std::wstring& command);

} // namespace cassivo
