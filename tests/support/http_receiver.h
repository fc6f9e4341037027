// A receiver of incoming messages on this computer, as a chat service's is on the internet: it
// takes HTTP POSTs on 127.0.0.1 at a port of its own (or the one it is given: a service that comes
// back where it was), keeps each request's path, headers and body, and answers with the status it
// is told; while held, it reads a request and keeps its answer back until it is let go, as a
// service that has stopped answering. POSIX sockets natively, Windows sockets under Wine.
//
// It may also stand for one service (Emulated): it then checks each message as that service does
// and refuses what the service refuses, with the service's status and error body, and records
// whether the message reached a person readable and the text the service shows:
// - Slack: JSON with a "text" (400 "no_text" without, "invalid_payload" for no JSON);
// - Google Chat: JSON with a "text" and no field a message does not have (400 with Google's
//   "Invalid JSON payload received. Unknown name ..." error);
// - Discord: JSON with a "content" of 2,000 characters at most (UTF-16 code units; 400 with
//   Discord's error), answered 204;
// - Microsoft Teams (Workflows): a message with one Adaptive Card attachment (400 otherwise),
//   answered 202; it shows the card's first TextBlock;
// - Telegram: the path "/bot<token>/sendMessage" (404 "Not Found" otherwise) and JSON with a
//   "chat_id" and a "text" (400 "Bad Request: ..." otherwise);
// - ntfy: anything at the topic's address is published, but only a text body with the headers
//   Title, Priority and Tags reads as a notification; a JSON body shows as raw JSON and is
//   recorded as unreadable. The title is decoded from RFC 2047 encoded-words; a priority that is
//   none is refused (400).
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace cassivo::testing {

#ifdef _WIN32
using Socket = SOCKET;
inline int Poll(pollfd* wanted, std::chrono::milliseconds timeout) {
    return WSAPoll(wanted, 1, static_cast<INT>(timeout.count()));
}
inline void CloseSocket(Socket socket) {
    closesocket(socket);
}
constexpr int kNoSignal = 0;
#else
using Socket = int;
inline int Poll(pollfd* wanted, std::chrono::milliseconds timeout) {
    return poll(wanted, 1, static_cast<int>(timeout.count()));
}
inline void CloseSocket(Socket socket) {
    close(socket);
}
constexpr int kNoSignal = MSG_NOSIGNAL;
#endif

inline std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The text as JavaScript counts its characters: UTF-16 code units of its UTF-8.
inline std::size_t Utf16Units(std::string_view utf8) {
    std::size_t units = 0;
    for (unsigned char c : utf8)
        units += (c & 0xC0) == 0x80 ? 0 : c >= 0xF0 ? 2 : 1;
    return units;
}

// A header value as its reader decodes it: RFC 2047 encoded-words ("=?UTF-8?B?...?=") become their
// UTF-8, the white space between two of them is dropped; none when a word is not base64 of UTF-8.
inline std::optional<std::string> DecodedHeader(std::string_view value) {
    auto base64 = [](std::string_view text) -> std::optional<std::string> {
        static constexpr std::string_view kAlphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string bytes;
        unsigned bits = 0;
        int count = 0;
        for (char c : text) {
            if (c == '=')
                break;
            std::size_t digit = kAlphabet.find(c);
            if (digit == std::string_view::npos)
                return std::nullopt;
            bits = (bits << 6) | static_cast<unsigned>(digit);
            count += 6;
            if (count >= 8) {
                count -= 8;
                bytes += static_cast<char>((bits >> count) & 0xFF);
            }
        }
        return bytes;
    };
    std::string decoded;
    std::size_t at = 0;
    bool afterWord = false;
    while (at < value.size()) {
        std::size_t start = value.find("=?", at);
        std::size_t end = start == std::string_view::npos ? start : value.find("?=", start + 2);
        if (end == std::string_view::npos)
            return decoded + std::string(value.substr(at));
        std::string_view between = value.substr(at, start - at);
        if (!afterWord || between.find_first_not_of(" \t") != std::string_view::npos)
            decoded += between;
        std::string word(value.substr(start + 2, end - start - 2)); // charset?encoding?text
        std::optional<std::string> bytes;
        if (LowerCase(word.substr(0, 8)) == "utf-8?b?")
            bytes = base64(std::string_view(word).substr(8));
        if (!bytes)
            return std::nullopt;
        decoded += *bytes;
        afterWord = true;
        at = end + 2;
    }
    return decoded;
}

class HttpReceiver {
public:
    enum class Emulated { Any, Slack, Discord, GoogleChat, Teams, Telegram, Ntfy };

    struct Request {
        std::string method; // "POST", "GET"
        std::string path;
        std::vector<std::pair<std::string, std::string>> headers; // as sent
        std::string body;
        int status = 0;        // as answered
        bool readable = false; // taken, and shown to a person as a message
        std::string shown;     // the text the service shows
        std::string title;     // ntfy: the title, decoded

        // The value of the header name (any case); empty when there is none.
        std::string Header(std::string_view name) const {
            for (const auto& [sentName, value] : headers)
                if (LowerCase(sentName) == LowerCase(std::string(name)))
                    return value;
            return {};
        }
    };

    explicit HttpReceiver(int wantedPort = 0, Emulated emulated = Emulated::Any) : emulated(emulated) {
#ifdef _WIN32
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
#endif
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(wantedPort));
        socklen_t length = sizeof address;
        int reuse = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 8);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        thread = std::thread([this] { Serve(); });
    }
    ~HttpReceiver() {
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
            letGo.notify_all();
        }
        thread.join();
        CloseSocket(listener);
#ifdef _WIN32
        WSACleanup();
#endif
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    // The status of the messages taken (where the emulated service answers in its own way, its own).
    void AnswerWith(int status) {
        answer = status;
    }
    // Requests are read and their answers kept back until LetGo.
    void Hold() {
        std::lock_guard<std::mutex> hold(lock);
        held = true;
    }
    void LetGo() {
        std::lock_guard<std::mutex> hold(lock);
        held = false;
        letGo.notify_all();
    }
    // A request has been read and waits for its answer.
    bool Holding() {
        std::lock_guard<std::mutex> hold(lock);
        return holding;
    }
    std::vector<Request> Received() {
        std::lock_guard<std::mutex> hold(lock);
        return received;
    }

    int port = 0;

private:
    struct Answer {
        int status;
        std::string body;
    };

    void Serve() {
        while (!stop) {
            pollfd wanted{listener, POLLIN, 0};
            if (Poll(&wanted, std::chrono::milliseconds{50}) != 1)
                continue;
            Socket connection = accept(listener, nullptr, nullptr);
            if (connection == static_cast<Socket>(-1))
                continue;
            Take(connection);
            CloseSocket(connection);
        }
    }

    // Reads the request: its head, then as much body as its Content-Length says.
    static std::optional<Request> Read(Socket connection) {
        std::string text;
        char buffer[1024];
        std::size_t headEnd = std::string::npos;
        Request request;
        std::size_t wanted = 0;
        while (headEnd == std::string::npos || text.size() < headEnd + 4 + wanted) {
            pollfd readable{connection, POLLIN, 0};
            if (Poll(&readable, std::chrono::seconds{2}) != 1)
                return std::nullopt;
            int n = static_cast<int>(recv(connection, buffer, sizeof buffer, 0));
            if (n <= 0)
                return std::nullopt;
            text.append(buffer, static_cast<std::size_t>(n));
            if (headEnd == std::string::npos && (headEnd = text.find("\r\n\r\n")) != std::string::npos) {
                std::size_t line = text.find("\r\n");
                std::size_t pathStart = text.find(' ') + 1;
                request.method = text.substr(0, pathStart - 1);
                request.path = text.substr(pathStart, text.find(' ', pathStart) - pathStart);
                while (line < headEnd) {
                    std::size_t next = text.find("\r\n", line + 2);
                    std::string header = text.substr(line + 2, next - line - 2);
                    std::size_t colon = header.find(':');
                    std::string value = header.substr(colon + 1);
                    value.erase(0, value.find_first_not_of(' '));
                    request.headers.emplace_back(header.substr(0, colon), value);
                    line = next;
                }
                std::string length = request.Header("Content-Length");
                wanted = length.empty() ? 0 : std::stoul(length);
            }
        }
        request.body = text.substr(headEnd + 4, wanted);
        return request;
    }

    void Take(Socket connection) {
        std::optional<Request> read = Read(connection);
        if (!read)
            return;
        Request request = std::move(*read);
        std::optional<Answer> own = Check(request);
        Answer reply = own ? *own : Answer{answer.load(), ""};
        request.status = reply.status;
        request.readable = request.readable && reply.status / 100 == 2;
        {
            std::unique_lock<std::mutex> hold(lock);
            received.push_back(request);
            holding = held;
            letGo.wait(hold, [this] { return !held || stop; });
            holding = false;
        }
        std::string text = "HTTP/1.1 " + std::to_string(reply.status) +
                           " Status\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n" +
                           reply.body;
        send(connection, text.data(), static_cast<int>(text.size()), kNoSignal);
    }

    // As the emulated service reads the request: sets what it shows and whether it reads as a
    // message; the service's own answer (its refusal, or a status other than AnswerWith's).
    std::optional<Answer> Check(Request& request) const {
        using nlohmann::json;
        json body = json::parse(request.body, nullptr, false);
        auto text = [&](const char* name) { return TextAt(body, name); };
        request.readable = true;
        switch (emulated) {
        case Emulated::Any:
            request.shown = body.is_object() ? text("text") : request.body;
            return std::nullopt;
        case Emulated::Slack:
            request.shown = text("text");
            if (!body.is_object())
                return Answer{400, "invalid_payload"};
            if (request.shown.empty())
                return Answer{400, "no_text"};
            return std::nullopt;
        case Emulated::GoogleChat: {
            if (!body.is_object())
                return GoogleError("Invalid JSON payload received. Unexpected token.");
            for (const auto& [name, value] : body.items())
                if (name != "text" && name != "cardsV2" && name != "thread")
                    return GoogleError("Invalid JSON payload received. Unknown name \"" + name +
                                       "\" at 'message': Cannot find field.");
            request.shown = text("text");
            if (request.shown.empty())
                return GoogleError("Message cannot be empty. Discarded message has no text or cards.");
            return std::nullopt;
        }
        case Emulated::Discord:
            request.shown = text("content");
            if (request.shown.empty())
                return Answer{400, R"({"message": "Cannot send an empty message", "code": 50006})"};
            if (Utf16Units(request.shown) > 2000)
                return Answer{400, R"({"message": "Invalid Form Body", "code": 50035, "errors": {"content": )"
                                   R"({"_errors": [{"code": "BASE_TYPE_MAX_LENGTH", )"
                                   R"("message": "Must be 2000 or fewer in length."}]}}})"};
            return Answer{204, ""};
        case Emulated::Teams: {
            const json* card = AdaptiveCard(body);
            if (!card)
                return Answer{400, R"({"error": {"code": "InvalidRequestContent", "message": "The request )"
                                   R"(content is not a message with an Adaptive Card attachment."}})"};
            for (const json& element : card->at("body"))
                if (TextAt(element, "type") == "TextBlock" && request.shown.empty())
                    request.shown = TextAt(element, "text");
            return Answer{202, ""};
        }
        case Emulated::Telegram: {
            std::size_t method = request.path.find("/sendMessage");
            if (!request.path.starts_with("/bot") || method == std::string::npos ||
                method + 12 != request.path.size() || request.path.find('/', 1) != method)
                return Answer{404, R"({"ok":false,"error_code":404,"description":"Not Found"})"};
            bool chat = body.is_object() && body.contains("chat_id") &&
                        (body["chat_id"].is_string() || body["chat_id"].is_number_integer());
            request.shown = text("text");
            if (!chat)
                return TelegramError("Bad Request: chat_id is empty");
            if (request.shown.empty())
                return TelegramError("Bad Request: message text is empty");
            if (Utf16Units(request.shown) > 4096)
                return TelegramError("Bad Request: message is too long");
            return Answer{200, R"({"ok":true,"result":{"message_id":1}})"};
        }
        case Emulated::Ntfy: {
            const std::string priority = LowerCase(request.Header("Priority"));
            const std::vector<std::string> priorities = {"1",   "2",       "3",    "4",   "5",     "min",
                                                         "low", "default", "high", "max", "urgent"};
            if (!priority.empty() &&
                std::find(priorities.begin(), priorities.end(), priority) == priorities.end())
                return Answer{400, R"({"code":40007,"http":400,"error":"invalid priority"})"};
            std::optional<std::string> title = DecodedHeader(request.Header("Title"));
            request.shown = request.body;
            request.title = title.value_or("");
            request.readable = !body.is_object() &&
                               LowerCase(request.Header("Content-Type")).starts_with("text/plain") && title &&
                               !title->empty() && !priority.empty() && !request.Header("Tags").empty();
            return std::nullopt;
        }
        }
        return std::nullopt;
    }

    // The string under name in object, or empty.
    static std::string TextAt(const nlohmann::json& object, const char* name) {
        return object.is_object() && object.contains(name) && object[name].is_string()
                   ? object[name].get<std::string>()
                   : std::string();
    }
    static Answer GoogleError(const std::string& message) {
        nlohmann::json error = {
            {"error", {{"code", 400}, {"message", message}, {"status", "INVALID_ARGUMENT"}}}};
        return {400, error.dump()};
    }
    static Answer TelegramError(const std::string& description) {
        nlohmann::json error = {{"ok", false}, {"error_code", 400}, {"description", description}};
        return {400, error.dump()};
    }
    // The Adaptive Card of a message that carries one as its one attachment, or none.
    static const nlohmann::json* AdaptiveCard(const nlohmann::json& body) {
        if (TextAt(body, "type") != "message" || !body.contains("attachments") ||
            !body["attachments"].is_array() || body["attachments"].size() != 1)
            return nullptr;
        const nlohmann::json& attachment = body["attachments"][0];
        if (TextAt(attachment, "contentType") != "application/vnd.microsoft.card.adaptive" ||
            !attachment.contains("content") || !attachment["content"].is_object())
            return nullptr;
        const nlohmann::json& card = attachment["content"];
        return TextAt(card, "type") == "AdaptiveCard" && card.contains("body") && card["body"].is_array()
                   ? &card
                   : nullptr;
    }

    const Emulated emulated;
    Socket listener = static_cast<Socket>(-1);
    std::atomic<bool> stop = false;
    std::atomic<int> answer = 200;
    std::mutex lock;
    std::condition_variable letGo;
    bool held = false;
    bool holding = false;
    std::vector<Request> received;
    std::thread thread;
};

} // namespace cassivo::testing
