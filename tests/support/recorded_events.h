// An event sink that keeps every line the photo booth link and the action engine write to it.
#pragma once

#include "booth/event_sink.h"

#include <string>
#include <vector>

namespace cassivo::testing {

struct RecordedEvents : EventSink {
    void AddLogLine(const std::wstring& text) override { lines.push_back(text); }
    std::vector<std::wstring> lines;
};

} // namespace cassivo::testing
