// The COM ports the system lists as present, and the ports a search for the adapter tries. Windows'
// serial drivers, USB ones included, register every present port as a value of
// HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM whose data is the port's name ("COM7"); the POSIX
// backend lists the links comN of $CASSIVO_COM_DIR, where its serial port finds port N.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cassivo {

// The names of the ports present, in the system's order; empty when it lists none or the list
// cannot be read. One implementation per platform.
std::vector<std::wstring> PresentPortNames();

// The number of a port's name: 7 for "COM7" (any case) and for "\\.\COM7"; nothing for any other
// name and for a number beyond COM1 to COM256.
std::optional<int> ComPortNumber(const std::wstring& name);

// The ports to try, in order: those named in listed, sorted, each once, other names left out; when
// none of them is a COM port, first to end - 1 within COM1 to COM256 (ScanRange).
std::vector<int> PortsToTry(const std::vector<std::wstring>& listed, int firstPort, int endPort);

} // namespace cassivo
