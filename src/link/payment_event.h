// What happens to a payment, as the reader protocol sees it on the serial line and the controller
// sees it at the photo booth. The payment journal keeps one row per event.
#pragma once

#include <cstdint>

namespace cassivo {

enum class PaymentEventKind {
    Requested,       // the vend request went out to the reader
    Approved,        // the reader approved the vend
    BoothTold,       // the photo booth was sent the acknowledgement of the approved vend
    Completed,       // "D,END" went out: the sale is complete
    VendFailed,      // the approved vend was ended as failed: the photo booth could not be told of it
    Declined,        // the reader reported another result while the request was outstanding
    Cancelled,       // the photo booth withdrew the payment: a cancel went out to the reader
    CustomerLeft,    // the customer's session ended without a vend
    ReaderReset,     // the reader reset while the customer's session was open
    LostWithAdapter, // the connection to the adapter ended while the payment was open
    ReaderGaveUp     // the reader left the vend on its own after the photo booth was told, before "D,END"
};

// Every event belongs to one vend (see link/vend.h), and carries the vend's amount and product.
struct PaymentEvent {
    PaymentEventKind kind = PaymentEventKind::Requested;
    int amount = 0; // in the smallest currency unit; 0 when the event carries none
    int product = 0;
    int decimalPlaces = 0;  // the reader's, for the amount's text
    std::uint64_t vend = 0; // the vend's number in this run
};

} // namespace cassivo
