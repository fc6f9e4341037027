// Posting to a receiver on this computer: the message arrives whole at its path with its content
// type and headers; each emulated service reads an alert in its own format and refuses the generic
// body as it does, and its words reach the problem; a host that is not there is told in words.
#include "alerts/alert_formats.h"
#include "alerts/alert_message.h"
#include "alerts/http_post.h"
#include "platform/text.h"
#include "support/http_receiver.h"

#include <gtest/gtest.h>

namespace cassivo {
namespace {

using testing::HttpReceiver;
using Emulated = HttpReceiver::Emulated;

NotificationAddress AddressOf(const std::string& url) {
    return *ParseNotificationAddress(Utf8ToWide(url)).address;
}

AlertContent FailedVend() {
    return AlertContentOf(AlertMonitor::VendEndedAsFailed(L"20:03", L"why"), L"Fotobox Süd");
}

TEST(HttpPost, TheMessageArrivesAtItsPathAndARefusalIsToldInWords) {
    HttpReceiver receiver;
    NotificationAddress address = AddressOf(receiver.Url("/hooks/SECRET?x=1"));
    HttpMessage message = AlertMessageFor(AlertService::Generic, address, FailedVend());
    message.headers = {{"X-Booth", "Hall 2"}};
    PostOutcome outcome = PostHttpMessage(address, message);
    EXPECT_TRUE(outcome.delivered);
    ASSERT_EQ(receiver.Received().size(), 1u);
    EXPECT_EQ(receiver.Received()[0].path, "/hooks/SECRET?x=1");
    EXPECT_EQ(receiver.Received()[0].Header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(receiver.Received()[0].Header("X-Booth"), "Hall 2");
    EXPECT_EQ(receiver.Received()[0].body, message.body);

    receiver.AnswerWith(404);
    message.path = L"/gone";
    outcome = PostHttpMessage(address, message);
    EXPECT_FALSE(outcome.delivered);
    EXPECT_EQ(outcome.problem, L"the host 127.0.0.1 refused the message (HTTP 404)");
}

// The address each service gives, on this computer.
const struct {
    Emulated emulated;
    AlertService service;
    const char* path;
} kServices[] = {
    {Emulated::Slack, AlertService::Slack, "/services/T0/B0/SECRET"},
    {Emulated::GoogleChat, AlertService::GoogleChat, "/v1/spaces/AAA/messages?key=K&token=SECRET"},
    {Emulated::Discord, AlertService::Discord, "/api/webhooks/1/SECRET"},
    {Emulated::Teams, AlertService::Teams, "/workflows/1/triggers/manual/paths/invoke?sig=SECRET"},
    {Emulated::Telegram, AlertService::Telegram, "/bot123:SECRET/sendMessage?chat_id=42"},
    {Emulated::Ntfy, AlertService::Ntfy, "/booth-SECRET"},
};

TEST(HttpPost, EachServiceReadsTheAlertInItsFormat) {
    for (const auto& s : kServices) {
        SCOPED_TRACE(WideToUtf8(AlertServiceName(s.service)));
        HttpReceiver receiver(0, s.emulated);
        NotificationAddress address = AddressOf(receiver.Url(s.path));
        PostOutcome outcome = PostHttpMessage(address, AlertMessageFor(s.service, address, FailedVend()));
        EXPECT_TRUE(outcome.delivered) << WideToUtf8(outcome.problem);
        ASSERT_EQ(receiver.Received().size(), 1u);
        HttpReceiver::Request request = receiver.Received()[0];
        EXPECT_TRUE(request.readable) << request.body;
        EXPECT_EQ(request.shown, WideToUtf8(FailedVend().text));
        if (s.emulated == Emulated::Ntfy) {
            EXPECT_EQ(request.title, "Fotobox Süd - vend-ended-as-failed");
        }
    }
}

// The generic body, as every service got it before each had its format: the services that read no
// such body refuse it, with their words in the problem, or show it as raw JSON.
TEST(HttpPost, AServiceRefusesTheGenericBodyInItsOwnWords) {
    struct Case {
        Emulated emulated;
        const char* path;
        const wchar_t* problem; // empty: delivered
        bool readable;
    } cases[] = {
        {Emulated::Slack, "/services/T0/B0/SECRET", L"", true},
        {Emulated::Discord, "/api/webhooks/1/SECRET", L"", true},
        {Emulated::GoogleChat, "/v1/spaces/AAA/messages?key=K&token=SECRET",
         L"the host 127.0.0.1 refused the message (HTTP 400: Invalid JSON payload received. Unknown name "
         L"\"booth\" at 'message': Cannot find field.)",
         false},
        {Emulated::Teams, "/workflows/1/invoke?sig=SECRET",
         L"the host 127.0.0.1 refused the message (HTTP 400: The request content is not a message with an "
         L"Adaptive Card attachment.)",
         false},
        {Emulated::Telegram, "/bot123:SECRET/sendMessage?chat_id=42",
         L"the host 127.0.0.1 refused the message (HTTP 404: Not Found)", false},
        {Emulated::Ntfy, "/booth-SECRET", L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpReceiver receiver(0, c.emulated);
        NotificationAddress address = AddressOf(receiver.Url(c.path));
        PostOutcome outcome =
            PostHttpMessage(address, AlertMessageFor(AlertService::Generic, address, FailedVend()));
        EXPECT_EQ(outcome.delivered, std::wstring(c.problem).empty());
        EXPECT_EQ(outcome.problem, c.problem);
        ASSERT_EQ(receiver.Received().size(), 1u);
        EXPECT_EQ(receiver.Received()[0].readable, c.readable);
    }
}

TEST(HttpPost, AReceiverThatIsNotThereIsToldInWords) {
    int port = 0;
    {
        HttpReceiver gone;
        port = gone.port;
    }
    NotificationAddress address = AddressOf("http://127.0.0.1:" + std::to_string(port) + "/in");
    PostOutcome outcome = PostHttpMessage(address, {L"/in", "application/json", {}, "{}"});
    EXPECT_FALSE(outcome.delivered);
    EXPECT_EQ(outcome.problem, L"the host 127.0.0.1 could not be reached");
}

} // namespace
} // namespace cassivo
