// Where the photo booth link writes its event log lines; the controller's event log implements it.
#pragma once

#include <string>

namespace cassivo {

class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void AddLogLine(const std::wstring& text) = 0;
};

} // namespace cassivo
