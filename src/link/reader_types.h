// The reader's state as the adapter last reported it, and the outcome of the current payment.
#pragma once

#include <string>

namespace cassivo {

// Its numbers are the ones stored settings hold. A value read from storage may be any int, which the
// type holds as it is and which names no state.
enum class ReaderState : int { OFF = 0, INIT = 1, IDLE = 2, CREDIT = 3, VEND = 4, RESULT = 5 };

// Every state, in order.
inline constexpr ReaderState kReaderStates[] = {ReaderState::OFF,    ReaderState::INIT, ReaderState::IDLE,
                                                ReaderState::CREDIT, ReaderState::VEND, ReaderState::RESULT};

enum TransactionStatus : int {
    TransactionNone = 0,
    TransactionPending = 1,
    TransactionFailed = 2,
    TransactionSucceeded = 3,
    TransactionComplete = 4,
};

// "OFF" … "RESULT"; "UNKNOWN" for any other value.
std::wstring ReaderStateName(ReaderState state);
// "TransactionNone" … "TransactionComplete"; "UNKNOWN" for any other value.
std::wstring TransactionStatusName(int status);

} // namespace cassivo
