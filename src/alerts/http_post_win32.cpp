/*
 * Sends one POST through blocking WinHTTP calls and judges delivery by the status code. PostJson
 * opens a session, a connection and a request, each made from the one before, then sends, waits
 * for the answer's headers and reads the status. A call that fails ends the attempt, and Why puts
 * its error code into words.
 */
#include "alerts/http_post.h"

#include <windows.h>
#include <winhttp.h>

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

} // namespace

PostOutcome PostJson(const NotificationAddress& address, const std::string& body) {
    int timeout = static_cast<int>(kPostTimeout.count());
    Internet session(WinHttpOpen(L"Cassivo", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0));
    // The four limits are for resolving, connecting, sending and receiving, each on its own, so a
    // whole post can take longer than kPostTimeout.
    if (!session || !WinHttpSetTimeouts(session.get(), timeout, timeout, timeout, timeout))
        return {false, Why(address, GetLastError())};
    Internet connection(
        WinHttpConnect(session.get(), address.host.c_str(), static_cast<INTERNET_PORT>(address.port), 0));
    if (!connection)
        return {false, Why(address, GetLastError())};
    Internet request(WinHttpOpenRequest(connection.get(), L"POST", address.path.c_str(), nullptr,
                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        address.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request)
        return {false, Why(address, GetLastError())};
    const wchar_t* headers = L"Content-Type: application/json; charset=utf-8";
    DWORD length = static_cast<DWORD>(body.size());
    // The length -1 has WinHTTP measure the zero-terminated headers itself. The body goes along
    // whole, so the length sent now and the total are the same and no further write follows.
    // GetLastError is read while the handles are still open, before closing them could change it.
    if (!WinHttpSendRequest(request.get(), headers, static_cast<DWORD>(-1), const_cast<char*>(body.data()),
                            length, length, 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr))
        return {false, Why(address, GetLastError())};
    DWORD status = 0;
    DWORD size = sizeof status;
    // WINHTTP_QUERY_FLAG_NUMBER has the status written as a DWORD instead of text, so size must be
    // that of a DWORD.
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return {false, Why(address, GetLastError())};
    if (status < 200 || status > 299)
        return {false, L"the host " + address.host + L" refused the message (HTTP " +
                           std::to_wstring(status) + L")"};
    return {true, {}};
}

} // namespace cassivo
