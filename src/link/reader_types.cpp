#include "link/reader_types.h"

namespace cassivo {

std::wstring ReaderStateName(int state) {
    static const wchar_t* const names[] = {L"OFF", L"INIT", L"IDLE", L"CREDIT", L"VEND", L"RESULT"};
    return state >= 0 && state < 6 ? names[state] : L"UNKNOWN";
}

std::wstring TransactionStatusName(int status) {
    static const wchar_t* const names[] = {L"TransactionNone", L"TransactionPending", L"TransactionFailed",
                                           L"TransactionSucceeded", L"TransactionComplete"};
    return status >= 0 && status < 5 ? names[status] : L"UNKNOWN";
}

} // namespace cassivo
