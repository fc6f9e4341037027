// What a service says when it refuses a message reaches the operator in its own words, as a line of
// text fit for the event log, and never with the address's secret.
#include "alerts/refusal.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>

namespace cassivo {
namespace {

TEST(Refusal, TellsTheServicesOwnWordsInOneLine) {
    const NotificationAddress address{true, L"chat.googleapis.com", 443, L"/v1/spaces/AAA/messages"};
    struct Case {
        const char* label;
        unsigned status;
        std::string answer;
        std::wstring said; // after "HTTP <status>"
    } cases[] = {
        {"Google", 400,
         R"({"error": {"code": 400, "message": "Invalid JSON payload received. Unknown name \"content\" at )"
         R"('message': Cannot find field.", "status": "INVALID_ARGUMENT"}})",
         L": Invalid JSON payload received. Unknown name \"content\" at 'message': Cannot find field."},
        {"Slack", 400, "no_text", L": no_text"},
        {"Telegram", 400, R"({"ok":false,"error_code":400,"description":"Bad Request: chat not found"})",
         L": Bad Request: chat not found"},
        {"Discord", 404, R"({"message": "Unknown Webhook", "code": 10015})", L": Unknown Webhook"},
        {"ntfy", 429, R"({"code":42901,"http":429,"error":"limit reached: too many requests"})",
         L": limit reached: too many requests"},
        {"JSON of no error's form", 400, R"({"ok":false})", L": {\"ok\":false}"},
        {"nothing said", 404, "", L""},
        {"only white space", 500, " \r\n", L""},
        {"control characters", 400, "first line\r\nsecond\tline\x01", L": first line  second line"},
        {"no UTF-8", 400, "bad \xff byte", L": bad \uFFFD byte"},
        {"long", 400, std::string(300, 'x'), L": " + std::wstring(kRefusalTextLimit, L'x') + L"..."},
        {"long, a character of two code units at the limit", 400, std::string(199, 'y') + "😀 more",
         L": " + std::wstring(199, L'y') + L"..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefusalProblem(address, c.status, c.answer),
                  L"the host chat.googleapis.com refused the message (HTTP " + std::to_wstring(c.status) +
                      c.said + L")")
            << c.label;
}

// A service that repeats the address in its answer would put the token into the event log: every
// part of the path and query that may be a secret is masked before the text is cut.
TEST(Refusal, MasksWhatTheAnswerRepeatsOfTheAddress) {
    const NotificationAddress address{true, L"api.telegram.org", 443,
                                      L"/bot123456:AA-bb_CC/sendMessage?chat_id=-1001234567890"};
    std::string answer =
        std::string(190, 'z') + " no bot123456:AA-bb_CC for chat -1001234567890 at sendMessage";
    std::wstring problem = RefusalProblem(address, 401, answer);
    EXPECT_EQ(problem.find(L"123456"), std::wstring::npos) << WideToUtf8(problem);
    EXPECT_EQ(problem.find(L"1001234"), std::wstring::npos) << WideToUtf8(problem);
    EXPECT_EQ(RefusalProblem(address, 401, "Unauthorized: bot123456:AA-bb_CC at webhooks"),
              L"the host api.telegram.org refused the message (HTTP 401: Unauthorized: … at webhooks)");
}

} // namespace
} // namespace cassivo
