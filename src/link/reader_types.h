// The reader's state as the adapter last reported it, and the outcome of the current payment.
#pragma once

#include <string>

namespace cassivo {

enum ReaderState : int { OFF = 0, INIT = 1, IDLE = 2, CREDIT = 3, VEND = 4, RESULT = 5 };

enum TransactionStatus : int {
    TransactionNone = 0,
    TransactionPending = 1,
    TransactionFailed = 2,
    TransactionSucceeded = 3,
    TransactionComplete = 4,
};

// "OFF" … "RESULT"; "UNKNOWN" for any other value.
std::wstring ReaderStateName(int state);
// "TransactionNone" … "TransactionComplete"; "UNKNOWN" for any other value.
std::wstring TransactionStatusName(int status);

} // namespace cassivo
