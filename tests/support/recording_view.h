// A main window view for controller tests: it keeps the texts as a window would, starting with
// those the main dialog starts with, and records every text it is given and every log line in one
// history, in order.
#pragma once

#include "controller/main_window_view.h"

#include <map>
#include <string>
#include <vector>

namespace cassivo::testing {

class RecordingView : public MainWindowView {
public:
    std::wstring GetText(ViewText which) const override { return texts.at(which); }
    void SetText(ViewText which, const std::wstring& text) override {
        texts[which] = text;
        history.push_back(Name(which) + L": " + text);
    }
    void AppendLogLine(const std::wstring& line) override {
        lines.push_back(line);
        history.push_back(L"log: " + WithoutTime(line));
    }
    void RemoveOldestLogLine() override {
        if (!lines.empty())
            lines.erase(lines.begin());
    }
    void ClearLog() override { lines.clear(); }
    std::size_t LogLineCount() const override { return lines.size(); }
    std::wstring LogLine(std::size_t index) const override { return lines.at(index); }

    // The log lines without their "%H:%M:%S " prefix.
    std::vector<std::wstring> LogTexts() const {
        std::vector<std::wstring> texts;
        for (const std::wstring& line : lines)
            texts.push_back(WithoutTime(line));
        return texts;
    }
    // The log lines, without their time, that begin with prefix.
    std::vector<std::wstring> LogTextsStartingWith(const std::wstring& prefix) const {
        std::vector<std::wstring> found;
        for (const std::wstring& text : LogTexts())
            if (text.starts_with(prefix))
                found.push_back(text);
        return found;
    }
    // Every text given to one control, in order.
    std::vector<std::wstring> TextsSet(ViewText which) const {
        std::vector<std::wstring> set;
        std::wstring prefix = Name(which) + L": ";
        for (const std::wstring& entry : history)
            if (entry.starts_with(prefix))
                set.push_back(entry.substr(prefix.size()));
        return set;
    }
    void Forget() {
        history.clear();
        lines.clear();
    }

    std::map<ViewText, std::wstring> texts = {
        {ViewText::Caption, L"Cassivo"},
        {ViewText::ConnectButton, L"Connect"},
        {ViewText::MdbStatus, L"Initialising..."},
        {ViewText::DeviceInfo, L"Initialising..."},
        {ViewText::BoothStatus, L"Initialising..."},
    };
    std::vector<std::wstring> lines;   // the log list, time prefixes included
    std::vector<std::wstring> history; // "caption: ...", "mdb status: ...", "log: ..." in order

    static std::wstring WithoutTime(const std::wstring& line) {
        return line.size() >= 9 && line[2] == L':' && line[5] == L':' && line[8] == L' ' ? line.substr(9)
                                                                                         : line;
    }
    static std::wstring Name(ViewText which) {
        switch (which) {
        case ViewText::Caption:
            return L"caption";
        case ViewText::ConnectButton:
            return L"connect button";
        case ViewText::MdbStatus:
            return L"mdb status";
        case ViewText::DeviceInfo:
            return L"device info";
        case ViewText::BoothStatus:
            return L"booth status";
        }
        return L"?";
    }
};

} // namespace cassivo::testing
