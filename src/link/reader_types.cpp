/*
 * Names reader states and transaction statuses by indexing tables kept in enumerator order, so a
 * new enumerator needs its entry and a higher bound.
 */
#include "link/reader_types.h"

namespace cassivo {

std::wstring ReaderStateName(ReaderState state) {
    static const wchar_t* const names[] = {L"OFF", L"INIT", L"IDLE", L"CREDIT", L"VEND", L"RESULT"};
    // A stored 7 or -1 survives the cast, hence both bounds.
    const int value = static_cast<int>(state);
    return value >= 0 && value < 6 ? names[value] : L"UNKNOWN";
}

std::wstring TransactionStatusName(int status) {
    static const wchar_t* const names[] = {L"TransactionNone", L"TransactionPending", L"TransactionFailed",
                                           L"TransactionSucceeded", L"TransactionComplete"};
    return status >= 0 && status < 5 ? names[status] : L"UNKNOWN";
}

} // namespace cassivo
