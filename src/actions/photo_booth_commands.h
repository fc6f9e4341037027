// The photo booth commands an action can send: one fixed, ordered list of names per connection
// mode. A command is identified by its name alone; nothing translates a name into a number.
#pragma once

#include <string>
#include <vector>

namespace cassivo {

using PhotoBoothCommand = std::wstring;

// Fotivo's: 153 names, one of them retired.
const std::vector<PhotoBoothCommand>& FotivoCommands();
// Orvane Booth for iPad's: 412 names, "galleryShareInfoOpen" among them twice.
const std::vector<PhotoBoothCommand>& IPadCommands();
// Orvane Kiosk's: 3 names.
const std::vector<PhotoBoothCommand>& KioskCommands();

// A retired command keeps its place in its list but is never offered: its name contains
// "<deprecated>".
bool IsRetiredCommand(const std::wstring& name);

} // namespace cassivo
