// What an alert says and the generic body that carries it; the notification address and what is
// shown of it.
#include "alerts/alert_formats.h"
#include "alerts/alert_message.h"
#include "alerts/notification_address.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace cassivo {
namespace {

TEST(AlertMessage, NamesTheBoothWhatHappenedSinceWhenAndWhatToDo) {
    Alert unplugged{AlertKind::AdapterNotConnected, false, L"20:03", {}};
    std::wstring text = AlertText(unplugged, L"Booth Hall 2");
    EXPECT_EQ(text,
              L"Booth Hall 2: the card reader has not been connected since 20:03. Check the USB cable of the "
              L"MDB-USB interface and the reader's power.");
    unplugged.over = true;
    EXPECT_EQ(AlertText(unplugged, L"Booth Hall 2"),
              L"Booth Hall 2: the card reader is connected again (it was not since 20:03).");
    Alert failed = AlertMonitor::VendEndedAsFailed(L"21:15", L"the photo booth application did not answer");
    EXPECT_NE(AlertText(failed, L"B").find(L"(the photo booth application did not answer)"),
              std::wstring::npos);
}

TEST(AlertMessage, TheGenericBodyCarriesTheTextForChatServicesAndTheFieldsForPrograms) {
    NotificationAddress address{true, L"chat.example.org", 443, L"/hooks/in"};
    auto body = [&](const AlertContent& content) {
        return nlohmann::json::parse(AlertMessageFor(AlertService::Automatic, address, content).body);
    };
    Alert alert{AlertKind::PhotoBoothNotFound, true, L"2026-12-14 20:03", {}};
    nlohmann::json over = body(AlertContentOf(alert, L"Fotobox Süd \"1\""));
    std::string text = over.at("text");
    EXPECT_EQ(over.at("content"), text);
    EXPECT_TRUE(text.starts_with("Fotobox Süd \"1\": the photo booth application is running again"));
    EXPECT_EQ(over.at("booth"), "Fotobox Süd \"1\"");
    EXPECT_EQ(over.at("event"), "photo-booth-not-found");
    EXPECT_EQ(over.at("state"), "over");
    EXPECT_EQ(over.at("time"), "2026-12-14 20:03");
    alert.over = false;
    EXPECT_EQ(body(AlertContentOf(alert, L"B")).at("state"), "raised");
    EXPECT_EQ(body(AlertContentOf(AlertMonitor::VendEndedAsFailed(L"t", L"why"), L"B")).at("state"), "once");
    nlohmann::json test = body(TestAlertContent(L"B", L"t"));
    EXPECT_EQ(test.at("event"), "test");
    EXPECT_EQ(test.at("state"), "once");
}

TEST(NotificationAddress, TakesHttpsAndHttpOnlyForThisComputer) {
    struct Case {
        const wchar_t* text;
        bool valid;
        const wchar_t* host;
        int port;
        const wchar_t* path;
    } cases[] = {
        {L"https://hooks.example.com/services/T0/B0/XYZ", true, L"hooks.example.com", 443,
         L"/services/T0/B0/XYZ"},
        {L"HTTPS://Chat.Example.com:8443/hook?token=abc#part", true, L"chat.example.com", 8443,
         L"/hook?token=abc"},
        {L"https://example.com", true, L"example.com", 443, L"/"},
        {L"https://example.com?key=1", true, L"example.com", 443, L"/?key=1"},
        {L"http://127.0.0.1:8080/in", true, L"127.0.0.1", 8080, L"/in"},
        {L"http://localhost/in", true, L"localhost", 80, L"/in"},
        {L"http://[::1]:9000/in", true, L"::1", 9000, L"/in"},
        {L"http://hooks.example.com/in", false, L"", 0, L""}, // the secret in the clear
        {L"ftp://example.com/x", false, L"", 0, L""},
        {L"hooks.example.com/x", false, L"", 0, L""},
        {L"https://user:secret@example.com/x", false, L"", 0, L""},
        {L"https://example.com:0/x", false, L"", 0, L""},
        {L"https://example.com:99999/x", false, L"", 0, L""},
        {L"https://example.com:12a/x", false, L"", 0, L""},
        {L"https:///x", false, L"", 0, L""},
        {L"https://exa mple.com/x", false, L"", 0, L""},
        {L"https://example.com/x\r\nX-Injected: 1", false, L"", 0, L""},
    };
    for (const Case& c : cases) {
        ParsedAddress parsed = ParseNotificationAddress(c.text);
        ASSERT_EQ(parsed.address.has_value(), c.valid) << std::string(c.text, c.text + wcslen(c.text));
        if (!c.valid) {
            EXPECT_FALSE(parsed.problem.empty());
            continue;
        }
        EXPECT_EQ(parsed.address->host, c.host);
        EXPECT_EQ(parsed.address->port, c.port);
        EXPECT_EQ(parsed.address->path, c.path);
    }
}

TEST(NotificationAddress, IsShownWithItsHostAloneOnceSaved) {
    EXPECT_EQ(MaskedNotificationAddress(L"https://hooks.example.com/services/T0/B0/XYZ"),
              L"https://hooks.example.com/…");
    EXPECT_EQ(MaskedNotificationAddress(L"http://[::1]:9000/secret"), L"http://[::1]/…");
    EXPECT_EQ(MaskedNotificationAddress(L""), L"");
    EXPECT_EQ(MaskedNotificationAddress(L"http://example.com/secret"), L"(not a valid address)");
}

} // namespace
} // namespace cassivo
