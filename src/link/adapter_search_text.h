// What the settings dialog's "Find the adapter" says: the port being tried, where the adapter
// answered (or is connected), or which ports were tried in vain.
#pragma once

#include "link/adapter_search.h"

#include <string>
#include <vector>

namespace cassivo {

// "Trying COM7..."
std::wstring TryingText(int port);

// The ports in words, runs of three or more as a range: "COM1, COM3, COM7", "COM1 to COM20",
// "COM1 to COM4, COM9".
std::wstring PortListText(const std::vector<int>& ports);

// "No adapter answered on COM1, COM3, COM7."; with no port to try, that the range is empty.
std::wstring NothingFoundText(const std::vector<int>& tried);

// Where the adapter answered (connected: where the program is connected to it), its versions and
// what the reader reported, and that the range and Auto connect are set to it (for an adapter that
// answered the search: that the program connects to it after OK); the most complete first, each
// further one shorter, for the room the text has.
std::vector<std::wstring> FoundTexts(const FoundAdapter& found, bool connected);

} // namespace cassivo
