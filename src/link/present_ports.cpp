#include "link/present_ports.h"

#include "link/reader_protocol.h"

#include <algorithm>
#include <cwctype>

namespace cassivo {

namespace {
constexpr int kHighestPort = 256;
} // namespace

std::optional<int> ComPortNumber(const std::wstring& name) {
    std::wstring rest = name.starts_with(L"\\\\.\\") ? name.substr(4) : name;
    if (rest.size() < 4 || rest.size() > 6 || std::towupper(rest[0]) != L'C' ||
        std::towupper(rest[1]) != L'O' || std::towupper(rest[2]) != L'M' || rest[3] == L'0')
        return std::nullopt;
    int number = 0;
    for (std::size_t i = 3; i < rest.size(); ++i) {
        if (rest[i] < L'0' || rest[i] > L'9')
            return std::nullopt;
        number = number * 10 + (rest[i] - L'0');
    }
    if (number > kHighestPort)
        return std::nullopt;
    return number;
}

std::vector<int> PortsToTry(const std::vector<std::wstring>& listed, int firstPort, int endPort) {
    std::vector<int> ports;
    for (const std::wstring& name : listed)
        if (std::optional<int> number = ComPortNumber(name))
            ports.push_back(*number);
    std::sort(ports.begin(), ports.end());
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    if (!ports.empty())
        return ports;
    PortRange range = ScanRange(firstPort, endPort);
    for (int number = range.first; number < range.end; ++number)
        ports.push_back(number);
    return ports;
}

} // namespace cassivo
