// The reader session at one moment, as the window's thread sees it.
#pragma once

#include "link/adapter_protocol.h"
#include "link/reader_types.h"
#include "link/vend.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace cassivo {

enum class ReaderThreadState { Stopped, Running, StopRequested };

// The session at one moment, as the window's thread sees it: the reader's state and the
// transaction status first.
struct ReaderSnapshot {
    ReaderSnapshot() = default;
    ReaderSnapshot(ReaderState state, TransactionStatus status)
        : readerState(state), transactionStatus(status) {}

    ReaderState readerState = ReaderState::OFF;
    TransactionStatus transactionStatus = TransactionNone;
    std::chrono::milliseconds timeInState{0};
    int requestAmount = 0;
    int productNumber = 0;
    bool readerEnabled = false;
    bool alwaysIdleActive = false;
    adapter::ReaderConfiguration configuration;
    Vend vend; // the vend in hand, or the last one
    bool connected = false;
    bool scanning = false;
    ReaderThreadState thread = ReaderThreadState::Stopped;
    std::wstring portName; // empty when not connected
    std::wstring firmware; // the adapter's versions, as its handshake gave them
    std::wstring hardware;
    std::wstring deviceInfo;
};

} // namespace cassivo
