// Each service in the format it reads: which service an address is, and the path, content type,
// headers and body of an alert for each, as the services document them.
#include "alerts/alert_formats.h"
#include "alerts/alert_service.h"
#include "platform/text.h"
#include "support/http_receiver.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using nlohmann::json;
using Headers = std::vector<std::pair<std::string, std::string>>;

NotificationAddress AddressOf(const std::wstring& text) {
    return *ParseNotificationAddress(text).address;
}

TEST(AlertService, IsToldByTheHostUnlessOneIsChosen) {
    struct Case {
        const wchar_t* address;
        AlertService chosen;
        AlertService expected;
    } cases[] = {
        {L"https://hooks.slack.com/services/T0/B0/XYZ", AlertService::Automatic, AlertService::Slack},
        {L"https://discord.com/api/webhooks/1/abc", AlertService::Automatic, AlertService::Discord},
        {L"https://discordapp.com/api/webhooks/1/abc", AlertService::Automatic, AlertService::Discord},
        {L"https://ptb.discord.com/api/webhooks/1/abc", AlertService::Automatic, AlertService::Discord},
        {L"https://chat.googleapis.com/v1/spaces/AAA/messages?key=K&token=T", AlertService::Automatic,
         AlertService::GoogleChat},
        {L"https://prod-23.westeurope.logic.azure.com:443/workflows/1/triggers/manual/paths/invoke?sig=S",
         AlertService::Automatic, AlertService::Teams},
        {L"https://default1a2b.09.environment.api.powerplatform.com:443/powerautomate/automations/direct/"
         L"workflows/1/triggers/manual/paths/invoke?sig=S",
         AlertService::Automatic, AlertService::Teams},
        {L"https://contoso.webhook.office.com/webhookb2/1/IncomingWebhook/2/3", AlertService::Automatic,
         AlertService::Teams},
        {L"https://api.telegram.org/bot123:ABC/sendMessage?chat_id=42", AlertService::Automatic,
         AlertService::Telegram},
        {L"https://ntfy.sh/booth-alerts", AlertService::Automatic, AlertService::Ntfy},
        // Mattermost, Rocket.Chat, a program of one's own: no host tells them.
        {L"https://chat.example.org/hooks/xyz", AlertService::Automatic, AlertService::Generic},
        // A host that only looks like a service's.
        {L"https://hooks.slack.com.example.org/x", AlertService::Automatic, AlertService::Generic},
        {L"https://notdiscord.com/api/webhooks/1/abc", AlertService::Automatic, AlertService::Generic},
        {L"https://logic.azure.com.example.org/x", AlertService::Automatic, AlertService::Generic},
        {L"https://ntfy.example.org/booth", AlertService::Automatic, AlertService::Generic},
        // The operator's choice goes before the host.
        {L"https://ntfy.example.org/booth", AlertService::Ntfy, AlertService::Ntfy},
        {L"https://hooks.slack.com/services/T0/B0/XYZ", AlertService::Generic, AlertService::Generic},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServiceOf(AddressOf(c.address), c.chosen), c.expected) << WideToUtf8(c.address);
}

// The settings dialog offers the choices in the order of the enum, the registry's numbers.
TEST(AlertService, EachChoiceNamesItsServiceInTheOrderOfTheSetting) {
    ASSERT_EQ(AlertServiceChoices().size(), static_cast<std::size_t>(kLastAlertService) + 1);
    for (std::size_t i = 0; i < AlertServiceChoices().size(); ++i) {
        std::wstring choice = AlertServiceChoices()[i];
        EXPECT_TRUE(choice.starts_with(AlertServiceName(static_cast<AlertService>(i)))) << WideToUtf8(choice);
    }
    EXPECT_EQ(std::wstring(AlertServiceChoices()[static_cast<int>(AlertService::Generic)]),
              L"Generic JSON (Mattermost, Rocket.Chat, programs)");
    EXPECT_EQ(TestAlertOutcomeText(AlertService::GoogleChat, {true, {}}),
              L"Test message delivered (Google Chat).");
    EXPECT_EQ(TestAlertOutcomeText(AlertService::Teams, {false, L"the host x could not be reached"}),
              L"Test message not delivered (Microsoft Teams): the host x could not be reached.");
}

AlertContent Unplugged(AlertState state = AlertState::Raised) {
    return {L"Fotobox Süd: the card reader has not been connected since 20:03.", L"Fotobox Süd",
            "adapter-not-connected", state, L"20:03"};
}

TEST(AlertFormats, EachServiceGetsTheMessageItReads) {
    const std::string text = "Fotobox Süd: the card reader has not been connected since 20:03.";
    const std::string jsonType = "application/json; charset=utf-8";
    const json card = {{"type", "message"},
                       {"attachments",
                        {{{"contentType", "application/vnd.microsoft.card.adaptive"},
                          {"content",
                           {{"$schema", "http://adaptivecards.io/schemas/adaptive-card.json"},
                            {"type", "AdaptiveCard"},
                            {"version", "1.4"},
                            {"body",
                             {{{"type", "TextBlock"}, {"text", text}, {"wrap", true}},
                              {{"type", "FactSet"},
                               {"facts",
                                {{{"title", "Booth"}, {"value", "Fotobox Süd"}},
                                 {{"title", "Event"}, {"value", "adapter-not-connected"}},
                                 {{"title", "Since"}, {"value", "20:03"}}}}}}}}}}}}};
    struct Case {
        AlertService service;
        const wchar_t* address;
        const wchar_t* path;
        std::string contentType;
        Headers headers;
        std::string body; // JSON, compared as such, when the content type is
    } cases[] = {
        {AlertService::Generic,
         L"https://chat.example.org/hooks/xyz",
         L"/hooks/xyz",
         jsonType,
         {},
         json{{"text", text},
              {"content", text},
              {"booth", "Fotobox Süd"},
              {"event", "adapter-not-connected"},
              {"state", "raised"},
              {"time", "20:03"}}
             .dump()},
        {AlertService::Slack,
         L"https://hooks.slack.com/services/T0/B0/XYZ",
         L"/services/T0/B0/XYZ",
         jsonType,
         {},
         json{{"text", text}}.dump()},
        {AlertService::GoogleChat,
         L"https://chat.googleapis.com/v1/spaces/AAA/messages?key=K&token=T",
         L"/v1/spaces/AAA/messages?key=K&token=T",
         jsonType,
         {},
         json{{"text", text}}.dump()},
        {AlertService::Discord,
         L"https://discord.com/api/webhooks/1/abc",
         L"/api/webhooks/1/abc",
         jsonType,
         {},
         json{{"content", text}}.dump()},
        {AlertService::Teams,
         L"https://prod-23.westeurope.logic.azure.com/workflows/1/invoke?sig=S",
         L"/workflows/1/invoke?sig=S",
         jsonType,
         {},
         card.dump()},
        {AlertService::Telegram,
         L"https://api.telegram.org/bot123:ABC/sendMessage?chat_id=-1001234",
         L"/bot123:ABC/sendMessage",
         jsonType,
         {},
         json{{"chat_id", "-1001234"}, {"text", text}}.dump()},
        {AlertService::Ntfy,
         L"https://ntfy.sh/booth-alerts",
         L"/booth-alerts",
         "text/plain; charset=utf-8",
         {{"Title", "=?UTF-8?B?Rm90b2JveCBTw7xkIC0gYWRhcHRlci1ub3QtY29ubmVjdGVk?="},
          {"Priority", "high"},
          {"Tags", "warning"}},
         text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(AlertServiceName(c.service)));
        // Told by the host as by the choice.
        for (AlertService chosen : {AlertService::Automatic, c.service}) {
            HttpMessage message = AlertMessageFor(chosen, AddressOf(c.address), Unplugged());
            EXPECT_EQ(message.path, c.path);
            EXPECT_EQ(message.contentType, c.contentType);
            EXPECT_EQ(message.headers, c.headers);
            if (c.contentType == jsonType) {
                EXPECT_EQ(json::parse(message.body), json::parse(c.body)) << message.body;
            } else {
                EXPECT_EQ(message.body, c.body);
            }
        }
    }
}

// A raised alert rings at once; its end and what is told once come as an ordinary notification.
TEST(AlertFormats, NtfyRingsForARaisedAlertAndTagsEachByItsState) {
    struct Case {
        AlertState state;
        const char* priority;
        const char* tags;
    } cases[] = {{AlertState::Raised, "high", "warning"},
                 {AlertState::Over, "default", "white_check_mark"},
                 {AlertState::Once, "default", "bell"}};
    for (const Case& c : cases) {
        HttpMessage message =
            AlertMessageFor(AlertService::Ntfy, AddressOf(L"https://ntfy.sh/b"), Unplugged(c.state));
        EXPECT_EQ(message.headers.at(1), (std::pair<std::string, std::string>{"Priority", c.priority}));
        EXPECT_EQ(message.headers.at(2), (std::pair<std::string, std::string>{"Tags", c.tags}));
    }
}

// Header values are printable ASCII: a title beyond it goes as RFC 2047 encoded-words of at most 75
// characters, each of whole characters, which the reader decodes to the title again.
TEST(AlertFormats, NtfyTitleBeyondAsciiIsEncodedAsTheHeaderAllows) {
    for (std::wstring booth : {std::wstring(L"Fotobox Hall 2"), std::wstring(40, L'ü') + L" 😀 Nord",
                               std::wstring(L"Line\r\nX-Injected: 1")}) {
        AlertContent content = Unplugged();
        content.booth = booth;
        HttpMessage message = AlertMessageFor(AlertService::Ntfy, AddressOf(L"https://ntfy.sh/b"), content);
        const std::string& title = message.headers.at(0).second;
        for (char c : title)
            ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << title;
        std::istringstream words(title);
        for (std::string word; words >> word;) {
            if (word.starts_with("=?")) {
                EXPECT_LE(word.size(), 75u) << title;
            }
        }
        EXPECT_EQ(testing::DecodedHeader(title), WideToUtf8(booth) + " - adapter-not-connected") << title;
    }
}

// Discord takes 2,000 characters at most, Telegram 4,096, as UTF-16 counts them: a longer text is
// cut before the character that would go beyond, never inside its UTF-8 sequence.
TEST(AlertFormats, DiscordAndTelegramTextIsCutOnACharacterBoundary) {
    struct Case {
        const char* label;
        std::wstring text;
        std::wstring sent;
    } cases[] = {
        {"short", L"ok", L"ok"},
        {"at the limit, two bytes a character", std::wstring(2000, L'ü'), std::wstring(2000, L'ü')},
        {"one beyond", std::wstring(2001, L'ü'), std::wstring(2000, L'ü')},
        {"a character of two code units at the limit", std::wstring(1999, L'a') + L"😀",
         std::wstring(1999, L'a')},
        {"three bytes at the limit", std::wstring(1999, L'a') + L"€x", std::wstring(1999, L'a') + L"€"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AlertContent content = Unplugged();
        content.text = c.text;
        json discord = json::parse(
            AlertMessageFor(AlertService::Discord, AddressOf(L"https://discord.com/x"), content).body);
        EXPECT_EQ(Utf8ToWide(discord.at("content")), c.sent);
        content.text = c.text + c.text + c.text; // Telegram's limit beyond twice Discord's
        json telegram =
            json::parse(AlertMessageFor(AlertService::Telegram,
                                        AddressOf(L"https://api.telegram.org/botT/sendMessage"), content)
                            .body);
        EXPECT_LE(testing::Utf16Units(telegram.at("text").get<std::string>()), kTelegramTextLimit);
        EXPECT_TRUE(content.text.starts_with(Utf8ToWide(telegram.at("text"))));
    }
}

// The chat is the query's chat_id as given (a number, or a channel's @name, percent-decoded); the
// bot's token stays in the path, never in the body.
TEST(AlertFormats, TelegramTakesTheChatFromTheQueryAndKeepsTheTokenInThePath) {
    struct Case {
        const wchar_t* address;
        const wchar_t* path;
        json chat; // null: none
    } cases[] = {
        {L"https://api.telegram.org/bot987654:AA-bb_CC/sendMessage?chat_id=-1001234567890",
         L"/bot987654:AA-bb_CC/sendMessage", "-1001234567890"},
        {L"https://api.telegram.org/bot987654:AA-bb_CC/sendMessage?chat_id=%40booth_channel",
         L"/bot987654:AA-bb_CC/sendMessage", "@booth_channel"},
        {L"https://api.telegram.org/bot987654:AA-bb_CC/sendMessage?disable_notification=1&chat_id=42",
         L"/bot987654:AA-bb_CC/sendMessage", "42"},
        {L"https://api.telegram.org/bot987654:AA-bb_CC/sendMessage", L"/bot987654:AA-bb_CC/sendMessage",
         nullptr},
    };
    for (const Case& c : cases) {
        HttpMessage message = AlertMessageFor(AlertService::Automatic, AddressOf(c.address), Unplugged());
        EXPECT_EQ(message.path, c.path);
        json body = json::parse(message.body);
        EXPECT_EQ(body.contains("chat_id") ? body["chat_id"] : json(nullptr), c.chat) << message.body;
        EXPECT_EQ(message.body.find("987654"), std::string::npos) << message.body;
    }
}

} // namespace
} // namespace cassivo
