// The photo booth commands an action can send: one fixed, ordered list of names per connection
// mode. A command is identified by its name alone; nothing translates a name into a number.
#pragma once

#include <string>
#include <vector>

namespace cassivo {

using PhotoBoothCommand = std::wstring;

// Connection mode 0 (and every mode other than 1 and 2): 153 names, one of them retired.
const std::vector<PhotoBoothCommand>& FotivoCommands();
// Connection mode 1: 412 names, "galleryShareInfoOpen" among them twice.
const std::vector<PhotoBoothCommand>& IPadCommands();
// Connection mode 2: 3 names.
const std::vector<PhotoBoothCommand>& KioskCommands();

// A retired command keeps its place in its list but is never offered: its name contains
// "<deprecated>".
bool IsRetiredCommand(const std::wstring& name);

// The names the command drop-down offers for a connection mode, in list order, retired ones left
// out: mode 1 the iPad list, mode 2 the Kiosk list, any other mode the Fotivo list. The first name
// of every list is "No action", which stands for sending nothing.
std::vector<PhotoBoothCommand> OfferedCommandNames(int connectionMode);

} // namespace cassivo
