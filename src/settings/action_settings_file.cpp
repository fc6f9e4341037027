/*
 * Writes the always-idle setting, the connection mode and that mode's actions to an XML file, and
 * reads them back. Saving builds the whole document in memory before it writes the file. Loading
 * first gathers everything in a separate FileContent and touches the working settings only once
 * the file has been accepted. The mode is then taken over before the actions, because it decides
 * which list they replace. A standard exception while saving or reading becomes a failed Outcome.
 */
#include "settings/action_settings_file.h"

#include "actions/status_pattern.h"
#include "platform/text.h"
#include "settings/photo_booth_apps.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

namespace cassivo {

namespace {

constexpr char kRoot[] = "orvane_cassivo_utility";
constexpr char kActionSettings[] = "action_settings";

Outcome Failure(const std::wstring& message) {
    return {false, message};
}

Outcome ReadFailure(const std::wstring& reason) {
    return Failure(L"Error reading action settings: " + reason);
}

std::string Trimmed(const char* text) {
    std::string value = text;
    const char* blanks = " \t\r\n";
    std::size_t first = value.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    // For " true\n" the first kept character is at 1 and the last at 4, so 4 - 1 + 1 = 4
    // characters remain.
    return value.substr(first, value.find_last_not_of(blanks) - first + 1);
}

// Leading blanks and a sign, then decimal digits up to the first other character; a number
// without an application of its own is Fotivo's mode.
ConnectionMode ConnectionModeOf(const char* text) {
    // strtol reports overflow through errno but never clears it; an ERANGE left by an earlier call
    // would otherwise be taken for this one's.
    errno = 0;
    long value = std::strtol(text, nullptr, 10);
    // Without this test the limit value strtol returns on overflow would be looked up as a mode.
    // Text without digits passes it and yields 0.
    if (errno == ERANGE)
        return ConnectionMode::Fotivo;
    return KnownConnectionMode(value);
}

// What a file holds, read completely before anything of the working copy changes.
struct FileContent {
    // An empty optional means the element was absent and the working value stays. An actions list
    // that is present but holds nothing is different: it empties the mode's list.
    std::optional<bool> alwaysIdle;
    std::optional<ConnectionMode> connectionMode;
    std::optional<ActionList> actions;
};

// Returns the message of the first check that fails; content may then be partly filled and must
// not be used. The path is opened as given, without the ending that saving appends.
Outcome ReadFile(const std::wstring& path, FileContent& content) {
    pugi::xml_document document;
    if (!document.load_file(path.c_str()))
        return Failure(L"ERROR: settings file is not a valid XML file");

    pugi::xml_node root = document.document_element();
    // Comparing through std::string compares the characters; two plain C strings would compare by
    // address.
    if (std::string(root.name()) != kRoot)
        return ReadFailure(L"XML file is not a Orvane Cassivo Utility settings file");
    pugi::xml_node settings = root.child(kActionSettings);
    if (!settings)
        return ReadFailure(L"action_settings not found in XML file");

    // Only the lower-case word "true", with blanks around it allowed, switches the setting on;
    // "True", "1" and an empty element all switch it off.
    if (pugi::xml_node node = settings.child("alwaysIdle"))
        content.alwaysIdle = Trimmed(node.text().get()) == "true";
    if (pugi::xml_node node = settings.child("connectionMode"))
        content.connectionMode = ConnectionModeOf(node.text().get());
    if (pugi::xml_node node = settings.child("actions")) {
        ActionList actions;
        for (pugi::xml_node child : node.children()) {
            // Stray text between the elements is passed over. The name of an element is not
            // checked, so each child element is read as an action.
            if (child.type() != pugi::node_element)
                continue;
            // Tested before the append: exactly kMaxActions elements are accepted, and one more
            // refuses the whole file.
            if (actions.size() == kMaxActions)
                return ReadFailure(L"XML file holds more than " + std::to_wstring(kMaxActions) +
                                   L" actions, the most a connection mode can keep");
            CPhotoBoothAction action;
            action.FromJson(Utf8ToWide(child.text().get()));
            actions.push_back(action);
        }
        content.actions = std::move(actions);
    }
    return {true, {}};
}

// The notice of the actions whose regular expression cannot be used, one line each, or the empty
// text when there are none.
std::wstring UnusablePatternsNotice(const ActionList& actions) {
    std::wstring lines;
    for (const CPhotoBoothAction& action : actions) {
        // A pattern is checked only when it is not empty and is marked as a regular expression.
        if (!action.isRegEx || action.pattern.empty())
            continue;
        if (std::optional<std::wstring> problem = StatusRegexProblem(action.pattern))
            lines += L"\n'" + action.name + L"': " + action.pattern + L" (" + *problem + L")";
    }
    if (lines.empty())
        return {};
    return L"Invalid regular expression in these actions; they are kept, but never run until their pattern "
           L"is corrected:" +
           lines;
}

} // namespace

std::wstring ActionSettingsFileName(const std::wstring& path) {
    if (path.size() >= 4) {
        // Only this copy is put in lower case, so the returned path keeps its own letters:
        // Booth.XML stays as it is, booth.txt becomes booth.txt.xml.
        std::wstring tail = path.substr(path.size() - 4);
        for (wchar_t& c : tail) {
            if (c >= L'A' && c <= L'Z')
                c = static_cast<wchar_t>(c - L'A' + L'a');
        }
        if (tail == L".xml")
            return path;
    }
    return path + L".xml";
}

Outcome SaveActionSettings(const std::wstring& path, const Settings& working, const std::wstring& version) {
    const std::wstring file = ActionSettingsFileName(path);
    bool saved = false;
    try {
        pugi::xml_document document;
        pugi::xml_node declaration = document.append_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        declaration.append_attribute("encoding") = "UTF-8";

        pugi::xml_node root = document.append_child(kRoot);
        root.append_attribute("version") = WideToUtf8(version).c_str();
        pugi::xml_node settings = root.append_child(kActionSettings);
        settings.append_child("alwaysIdle").text() = working.alwaysIdle ? "true" : "false";
        settings.append_child("connectionMode").text() = static_cast<int>(working.connectionMode);
        pugi::xml_node actions = settings.append_child("actions");
        int index = 0;
        for (const CPhotoBoothAction& action : ActionsOfMode(working, working.connectionMode)) {
            pugi::xml_node element = actions.append_child("action");
            // Numbered from 1 for the reader of the file; loading goes by document order and
            // ignores the attribute.
            element.append_attribute("index") = ++index;
            element.text() = WideToUtf8(action.ToJson()).c_str();
        }
        saved = document.save_file(file.c_str(), "    ", pugi::format_default, pugi::encoding_utf8);
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved)
        return Failure(L"Error saving action settings to file:\n" + file);
    return {true, {}};
}

Outcome LoadActionSettings(const std::wstring& path, Settings& working) {
    FileContent content;
    try {
        Outcome read = ReadFile(path, content);
        if (!read.succeeded)
            return read;
    } catch (const std::exception&) {
        return Failure(L"Error reading action settings");
    }
    if (content.alwaysIdle)
        working.alwaysIdle = *content.alwaysIdle;
    if (content.connectionMode)
        working.connectionMode = *content.connectionMode;
    // A file without an actions element can still have changed the two settings above; the action
    // lists stay as they were.
    if (!content.actions)
        return {true, {}};
    // Looked up only now, so that a mode just read from the file selects the list. If the file
    // named none, the current mode's list is replaced.
    ActionList& actions = ActionsOfMode(working, working.connectionMode);
    actions.swap(*content.actions);
    return {true, UnusablePatternsNotice(actions)};
}

} // namespace cassivo
