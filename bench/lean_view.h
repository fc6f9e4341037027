// The main window for the benchmarks: it keeps the texts and the event log's lines the way the
// dialog's controls do, and nothing else, so that its memory is the event log's and not a record
// kept for tests.
#pragma once

#include "controller/main_window_view.h"

#include <deque>
#include <map>
#include <string>

namespace cassivo::bench {

class LeanView : public MainWindowView {
public:
    std::wstring GetText(ViewText which) const override {
        auto found = texts.find(which);
        return found == texts.end() ? std::wstring() : found->second;
    }
    void SetText(ViewText which, const std::wstring& text) override { texts[which] = text; }
    void AppendLogLine(const std::wstring& line) override { lines.push_back(line); }
    void RemoveOldestLogLine() override {
        if (!lines.empty())
            lines.pop_front();
    }
    void ClearLog() override { lines.clear(); }
    std::size_t LogLineCount() const override { return lines.size(); }
    std::wstring LogLine(std::size_t index) const override { return lines.at(index); }

private:
    std::map<ViewText, std::wstring> texts;
    std::deque<std::wstring> lines;
};

} // namespace cassivo::bench
