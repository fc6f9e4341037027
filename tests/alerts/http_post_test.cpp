// Posting to a receiver on this computer: the body arrives whole at the address's path; a refusal
// and a host that is not there are told in words.
#include "alerts/alert_message.h"
#include "alerts/http_post.h"
#include "support/http_receiver.h"

#include <gtest/gtest.h>

namespace cassivo {
namespace {

NotificationAddress AddressOf(const std::string& url) {
    return *ParseNotificationAddress(std::wstring(url.begin(), url.end())).address;
}

TEST(HttpPost, TheBodyArrivesAtTheAddressAndARefusalIsToldInWords) {
    testing::HttpReceiver receiver;
    std::string body = AlertBody(AlertMonitor::VendEndedAsFailed(L"20:03", L"why"), L"Fotobox Süd");
    PostOutcome outcome = PostJson(AddressOf(receiver.Url("/hooks/SECRET?x=1")), body);
    EXPECT_TRUE(outcome.delivered);
    ASSERT_EQ(receiver.Received().size(), 1u);
    EXPECT_EQ(receiver.Received()[0].path, "/hooks/SECRET?x=1");
    EXPECT_EQ(receiver.Received()[0].body, body);

    receiver.AnswerWith(404);
    outcome = PostJson(AddressOf(receiver.Url("/gone")), body);
    EXPECT_FALSE(outcome.delivered);
    EXPECT_EQ(outcome.problem, L"the host 127.0.0.1 refused the message (HTTP 404)");
}

TEST(HttpPost, AReceiverThatIsNotThereIsToldInWords) {
    int port = 0;
    {
        testing::HttpReceiver gone;
        port = gone.port;
    }
    PostOutcome outcome = PostJson(AddressOf("http://127.0.0.1:" + std::to_string(port) + "/in"), "{}");
    EXPECT_FALSE(outcome.delivered);
    EXPECT_EQ(outcome.problem, L"the host 127.0.0.1 could not be reached");
}

} // namespace
} // namespace cassivo
