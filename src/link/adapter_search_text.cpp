#include "link/adapter_search_text.h"

#include <algorithm>

namespace cassivo {

namespace {

std::wstring PortText(int port) {
    return L"COM" + std::to_wstring(port);
}

} // namespace

std::wstring TryingText(int port) {
    return L"Trying " + PortText(port) + L"...";
}

std::wstring PortListText(const std::vector<int>& ports) {
    std::wstring text;
    for (std::size_t first = 0; first < ports.size();) {
        std::size_t last = first;
        while (last + 1 < ports.size() && ports[last + 1] == ports[last] + 1)
            ++last;
        if (last - first < 2)
            last = first; // two in a row are named each
        if (!text.empty())
            text += L", ";
        text += PortText(ports[first]);
        if (last != first)
            text += L" to " + PortText(ports[last]);
        first = last + 1;
    }
    return text;
}

std::wstring NothingFoundText(const std::vector<int>& tried) {
    if (tried.empty())
        return L"No port to try: Windows lists none, and the port range is empty.";
    return L"No adapter answered on " + PortListText(tried) + L".";
}

std::vector<std::wstring> FoundTexts(const FoundAdapter& found, bool connected) {
    const std::wstring where = (connected ? L"The adapter is connected on " : L"The adapter answered on ") +
                               (found.port > 0 ? PortText(found.port) : found.portName);
    const std::wstring versions = L": firmware " + found.firmware + L", hardware " + found.hardware;
    const adapter::ReaderConfiguration& c = found.configuration;
    const std::wstring level = c.featureLevel > 0 ? L"; reader level " + std::to_wstring(c.featureLevel)
                                                  : std::wstring(L"; no reader reported yet");
    const std::wstring reader = c.featureLevel > 0
                                    ? level + L", currency " + std::to_wstring(c.currencyCode) + L", " +
                                          std::to_wstring(c.decimalPlaces) + L" decimals"
                                    : level;
    // The range and Auto connect are set to the port: connected already, the program stays with it.
    const std::wstring after = connected ? L". The range and Auto connect are set to it."
                                         : L". Auto connect is on: Cassivo connects to it after OK.";
    const std::wstring shortAfter = connected ? L". Range set to it." : L". Connects after OK.";
    std::vector<std::wstring> texts{where + versions + reader + after, where + versions + level + after,
                                    where + versions + after,          where + versions + level + shortAfter,
                                    where + versions + shortAfter,     where + versions + L"."};
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end()); // a reader that reported nothing
    return texts;
}

} // namespace cassivo
