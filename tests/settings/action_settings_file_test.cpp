#include "platform/text.h"
#include "settings/action_settings_file.h"
#include "support/booth_actions.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using testing::NamesOf;
using testing::StoredAction;
using testing::TempFolder;

CPhotoBoothAction Action(const std::wstring& name, ReaderState state = ReaderState::IDLE, int amount = 0) {
    return StoredAction(name, state, amount, L"Ready", testing::kAccepted);
}

// A working copy with something in every list, so that changes and their absence both show.
Settings Working() {
    Settings working;
    working.fotivoActions = {Action(L"fotivo")};
    working.iPadActions = {Action(L"ipad")};
    working.kioskActions = {Action(L"kiosk")};
    return working;
}

std::string Document(const std::string& actionSettings) {
    return "<?xml version=\"1.0\"?>\n<orvane_cassivo_utility version=\"1.0\"><action_settings>" +
           actionSettings + "</action_settings></orvane_cassivo_utility>";
}

std::string JsonOf(const CPhotoBoothAction& action) {
    return WideToUtf8(action.ToJson());
}
std::string JsonOf(const std::wstring& name) {
    return JsonOf(Action(name));
}

class ActionSettingsFile : public ::testing::Test {
protected:
    Outcome LoadText(const std::string& text, Settings& working) {
        std::wstring file = folder.File(L"loaded.xml");
        TempFolder::Write(file, text);
        return LoadActionSettings(file, working);
    }

    TempFolder folder;
};

TEST_F(ActionSettingsFile, WrittenDocument) {
    Settings working;
    working.fotivoActions = {Action(L"Pay", ReaderState::IDLE, 500)};
    std::wstring file = folder.File(L"booth.xml");
    Outcome outcome = SaveActionSettings(file, working, L"1.2.3");
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.message, L"");
    EXPECT_EQ(TempFolder::Read(file), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<orvane_cassivo_utility version=\"1.2.3\">\n"
                                      "    <action_settings>\n"
                                      "        <alwaysIdle>true</alwaysIdle>\n"
                                      "        <connectionMode>0</connectionMode>\n"
                                      "        <actions>\n"
                                      "            <action index=\"1\">" +
                                          JsonOf(working.fotivoActions[0]) +
                                          "</action>\n"
                                          "        </actions>\n"
                                          "    </action_settings>\n"
                                          "</orvane_cassivo_utility>\n");
}

TEST_F(ActionSettingsFile, RoundTripOfOneModesActions) {
    Settings working = Working();
    working.alwaysIdle = false;
    working.connectionMode = ConnectionMode::Kiosk;
    working.kioskActions = {Action(L"a < b && \"c\" > d", ReaderState::CREDIT, 150),
                            Action(L"\u00c4rger \u20ac \U0001F4F7"), Action(L"second", ReaderState::RESULT),
                            Action(L"]]> <!-- -->", ReaderState::VEND)};
    std::wstring file = folder.File(L"kiosk.xml");
    ASSERT_TRUE(SaveActionSettings(file, working, L"1.0").succeeded);

    Settings loaded = Working();
    Outcome outcome = LoadActionSettings(file, loaded);
    EXPECT_TRUE(outcome.succeeded) << outcome.message;
    EXPECT_FALSE(loaded.alwaysIdle);
    EXPECT_EQ(loaded.connectionMode, ConnectionMode::Kiosk);
    EXPECT_EQ(loaded.kioskActions, working.kioskActions);
    EXPECT_EQ(loaded.fotivoActions, Working().fotivoActions);
    EXPECT_EQ(loaded.iPadActions, Working().iPadActions);

    // An empty list is written as an empty element, and loading it empties the mode's list.
    working.kioskActions.clear();
    ASSERT_TRUE(SaveActionSettings(file, working, L"1.0").succeeded);
    EXPECT_NE(TempFolder::Read(file).find("<actions />"), std::string::npos) << TempFolder::Read(file);
    ASSERT_TRUE(LoadActionSettings(file, loaded).succeeded);
    EXPECT_TRUE(loaded.kioskActions.empty());
}

TEST_F(ActionSettingsFile, XmlNameRule) {
    struct Case {
        std::wstring chosen, written;
    } cases[] = {
        {L"booth", L"booth.xml"},     {L"booth.XML", L"booth.XML"},
        {L"booth.Xml", L"booth.Xml"}, {L"booth.xml.bak", L"booth.xml.bak.xml"},
        {L"xml", L"xml.xml"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SaveActionSettings(folder.File(c.chosen), Working(), L"1.0").succeeded);
        EXPECT_TRUE(std::filesystem::exists(folder.path / c.written)) << c.chosen;
        std::filesystem::remove(folder.path / c.written);
    }

    std::wstring unwritable = folder.File(L"missing folder") + L"/booth";
    Outcome outcome = SaveActionSettings(unwritable, Working(), L"1.0");
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.message, L"Error saving action settings to file:\n" + unwritable + L".xml");
}

TEST_F(ActionSettingsFile, RefusedFilesChangeNothing) {
    std::string fiftyOne;
    for (int i = 0; i < 51; ++i)
        fiftyOne += "<action>" + JsonOf(L"n") + "</action>";
    const std::wstring invalid = L"ERROR: settings file is not a valid XML file";
    struct Case {
        const char* label;
        std::string text;
        std::wstring message;
    } cases[] = {
        {"empty file", "", invalid},
        {"not well-formed", "<orvane_cassivo_utility><action_settings></orvane_cassivo_utility>", invalid},
        {"plain text", "alwaysIdle=true", invalid},
        {"another program's file", "<?xml version=\"1.0\"?><config><action_settings/></config>",
         L"Error reading action settings: XML file is not a Orvane Cassivo Utility settings file"},
        {"root in other letter case", "<Orvane_Cassivo_Utility><action_settings/></Orvane_Cassivo_Utility>",
         L"Error reading action settings: XML file is not a Orvane Cassivo Utility settings file"},
        {"other children only",
         "<orvane_cassivo_utility><settings><alwaysIdle>false</alwaysIdle></settings></"
         "orvane_cassivo_utility>",
         L"Error reading action settings: action_settings not found in XML file"},
        {"more than fifty actions",
         Document("<alwaysIdle>false</alwaysIdle><connectionMode>1</connectionMode><actions>" + fiftyOne +
                  "</actions>"),
         L"Error reading action settings: XML file holds more than 50 actions, the most a connection mode "
         L"can "
         L"keep"},
    };
    for (const Case& c : cases) {
        Settings working = Working();
        Outcome outcome = LoadText(c.text, working);
        EXPECT_FALSE(outcome.succeeded) << c.label;
        EXPECT_EQ(outcome.message, c.message) << c.label;
        EXPECT_EQ(working, Working()) << c.label;
    }

    Settings working = Working();
    EXPECT_EQ(LoadActionSettings(folder.File(L"absent.xml"), working).message, invalid);
    EXPECT_EQ(working, Working());
}

TEST_F(ActionSettingsFile, HandEditedSettingValues) {
    struct Case {
        std::string alwaysIdle, connectionMode;
        bool expectedIdle;
        int expectedMode;
    } cases[] = {
        {"true", "1", true, 1},  {" true ", "2", true, 2},  {"\n\ttrue\r\n", " 2 ", true, 2},
        {"True", "5", false, 0}, {"TRUE", "-1", false, 0},  {"yes", "abc", false, 0},
        {"", "", false, 0},      {"false", "+1", false, 1}, {"1", "99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        Settings working = Working();
        working.alwaysIdle = !c.expectedIdle;
        working.connectionMode = c.expectedMode == 1 ? ConnectionMode::Kiosk : ConnectionMode::IPad;
        ASSERT_TRUE(LoadText(Document("<connectionMode>" + c.connectionMode +
                                      "</connectionMode><alwaysIdle>" + c.alwaysIdle + "</alwaysIdle>"),
                             working)
                        .succeeded);
        EXPECT_EQ(working.alwaysIdle, c.expectedIdle) << "'" << c.alwaysIdle << "'";
        EXPECT_EQ(working.connectionMode, static_cast<ConnectionMode>(c.expectedMode))
            << "'" << c.connectionMode << "'";
        // Without an "actions" element every list keeps its actions.
        EXPECT_EQ(working.fotivoActions, Working().fotivoActions);
        EXPECT_EQ(working.iPadActions, Working().iPadActions);
        EXPECT_EQ(working.kioskActions, Working().kioskActions);
    }

    // Neither setting in the file: both keep their values, and the actions go to the current mode.
    Settings working = Working();
    working.alwaysIdle = false;
    working.connectionMode = ConnectionMode::IPad;
    ASSERT_TRUE(
        LoadText(Document("<actions><action>" + JsonOf(L"new") + "</action></actions>"), working).succeeded);
    EXPECT_FALSE(working.alwaysIdle);
    EXPECT_EQ(working.connectionMode, ConnectionMode::IPad);
    EXPECT_EQ(NamesOf(working.iPadActions), std::vector<std::wstring>{L"new"});
    EXPECT_EQ(working.fotivoActions, Working().fotivoActions);
}

TEST_F(ActionSettingsFile, HandEditedActionsLoadInDocumentOrder) {
    std::string actions = "\n  <!-- edited by hand -->\n"
                          "  <action index=\"3\">" +
                          JsonOf(L"three") +
                          "</action>\n"
                          "  <action index=\"1\">\n    " +
                          JsonOf(L"one") +
                          "\n  </action>\n"
                          "  <item><![CDATA[" +
                          JsonOf(L"cdata <&>") +
                          "]]></item>\n"
                          "  <action index=\"2\">not json</action>\n"
                          "  <action/>\n";
    Settings working = Working();
    Outcome outcome =
        LoadText(Document("<extra>ignored</extra><actions>" + actions +
                          "</actions><connectionMode>2</connectionMode><alwaysIdle>false</alwaysIdle>"),
                 working);
    ASSERT_TRUE(outcome.succeeded) << outcome.message;
    EXPECT_EQ(working.connectionMode, ConnectionMode::Kiosk);
    EXPECT_FALSE(working.alwaysIdle);
    EXPECT_EQ(NamesOf(working.kioskActions),
              (std::vector<std::wstring>{L"three", L"one", L"cdata <&>", L"", L""}));
    EXPECT_EQ(working.kioskActions[3], CPhotoBoothAction{});
    EXPECT_EQ(working.kioskActions[4], CPhotoBoothAction{});
    EXPECT_EQ(working.fotivoActions, Working().fotivoActions);

    // Exactly fifty actions are accepted.
    std::string fifty;
    for (int i = 0; i < 50; ++i)
        fifty += "<action>" + JsonOf(L"n") + "</action>";
    ASSERT_TRUE(LoadText(Document("<actions>" + fifty + "</actions>"), working).succeeded);
    EXPECT_EQ(working.kioskActions.size(), kMaxActions);
}

TEST_F(ActionSettingsFile, ActionsWhosePatternCannotBeUsedAreKeptAndNamed) {
    auto regEx = [](const std::wstring& name, const std::wstring& pattern) {
        CPhotoBoothAction action = Action(name);
        action.pattern = pattern;
        action.isRegEx = true;
        return action;
    };
    CPhotoBoothAction plain = Action(L"Plain");
    plain.pattern = L"(";
    const ActionList actions{regEx(L"Open", L"(Ready"), plain, regEx(L"Fine", L".*Ready"),
                             regEx(L"Echo", L"(a)\\1"), regEx(L"Empty", L"")};
    std::string elements;
    for (const CPhotoBoothAction& action : actions)
        elements += "<action>" + JsonOf(action) + "</action>";
    Settings working = Working();
    const Outcome outcome = LoadText(Document("<actions>" + elements + "</actions>"), working);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(
        outcome.message,
        L"Invalid regular expression in these actions; they are kept, but never run until their pattern is "
        L"corrected:\n'Open': (Ready (the parentheses ( ) do not pair up)\n'Echo': (a)\\1 (a back-reference "
        L"(\\1 to \\9) is not supported: matching it may take hours on a long status)");
    EXPECT_EQ(working.fotivoActions, actions);

    // A file without such a pattern succeeds without a message.
    EXPECT_EQ(
        LoadText(Document("<actions><action>" + JsonOf(L"ok") + "</action></actions>"), working).message,
        L"");
}

} // namespace
} // namespace cassivo
