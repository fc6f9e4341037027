#include "alerts/http_post.h"

#include "alerts/refusal.h"
#include "platform/text.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <memory>
#include <string>

namespace cassivo {

namespace {

// Lets unique_ptr close the handles on every return path, in reverse order of their making:
// request, connection, session.
struct CloseInternet {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, CloseInternet>;

std::wstring Why(const NotificationAddress& address, DWORD error) {
    switch (error) {
    case ERROR_WINHTTP_TIMEOUT:
        return L"the host " + address.host + L" did not answer in time";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        return L"the host " + address.host + L" was not found (is the network there?)";
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_CONNECTION_ERROR:
        return L"the host " + address.host + L" could not be reached";
    case ERROR_WINHTTP_SECURE_FAILURE:
        return L"the host " + address.host + L" did not show a certificate this computer trusts";
    default:
        return L"the message to " + address.host + L" failed (error " + std::to_wstring(error) + L")";
    }
}

// The headers as WinHTTP takes them, one a line.
std::wstring Headers(const HttpMessage& message) {
    std::string headers = message.contentType.empty() ? "" : "Content-Type: " + message.contentType;
    for (const auto& [name, value] : message.headers)
        headers += (headers.empty() ? "" : "\r\n") + name + ": " + value;
    return Utf8ToWide(headers);
}

// As much of the answer's body as kAnswerBytes, or what arrived before a failure.
std::string AnswerBody(HINTERNET request) {
    std::string body;
    DWORD available = 0;
    while (body.size() < kAnswerBytes && WinHttpQueryDataAvailable(request, &available) && available > 0) {
        std::string chunk(std::min<std::size_t>(available, kAnswerBytes - body.size()), '\0');
        DWORD read = 0;
        if (!WinHttpReadData(request, chunk.data(), static_cast<DWORD>(chunk.size()), &read) || read == 0)
            break;
        body.append(chunk.data(), read);
    }
    return body;
}

} // namespace

PostOutcome PostHttpMessage(const NotificationAddress& address, const HttpMessage& message) {
    int timeout = static_cast<int>(kPostTimeout.count());
    Internet session(WinHttpOpen(L"Cassivo", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session || !WinHttpSetTimeouts(session.get(), timeout, timeout, timeout, timeout))
        return {false, Why(address, GetLastError())};
    Internet connection(
        WinHttpConnect(session.get(), address.host.c_str(), static_cast<INTERNET_PORT>(address.port), 0));
    if (!connection)
        return {false, Why(address, GetLastError())};
    Internet request(WinHttpOpenRequest(
        connection.get(), Utf8ToWide(message.method).c_str(), message.path.c_str(), nullptr,
        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, address.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request)
        return {false, Why(address, GetLastError())};
    std::wstring headers = Headers(message);
    DWORD length = static_cast<DWORD>(message.body.size());
    if (!WinHttpSendRequest(request.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                            headers.empty() ? 0 : static_cast<DWORD>(-1),
                            length == 0 ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(message.body.data()),
                            length, length, 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr))
        return {false, Why(address, GetLastError())};
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return {false, Why(address, GetLastError())};
    if (status < 200 || status > 299)
        return {false, RefusalProblem(address, status, AnswerBody(request.get()))};
    return {true, {}};
}

} // namespace cassivo
