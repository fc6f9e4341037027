// One vend, from the vend request that went out ("D,REQ,price,product") to its end. It carries the
// price and product as they were sent, and owns what happens to it afterwards: the reader's
// approval, the photo booth told of it, and its one end (completed with "D,END", ended as failed,
// declined, cancelled, the customer gone, the reader reset or giving it up, the adapter lost).
// An acknowledgement or a failed end names the vend it is for; none ever reaches a later vend.
#pragma once

#include "link/payment_event.h"

#include <cstdint>
#include <optional>

namespace cassivo {

// Vends are numbered from 1 for the life of the reader protocol, across connections; 0 is none.
using VendId = std::uint64_t;

struct Vend {
    VendId id = 0;
    int amount = 0; // as sent, in the smallest currency unit
    int product = 0;
    int decimalPlaces = 0;  // the reader's, when the request went out
    bool vending = false;   // the reader has taken it (VEND, or a result)
    bool withdrawn = false; // the photo booth cancelled or withdrew it after the request went out
    bool approved = false;
    bool told = false;    // the photo booth has been told of the approval
    bool failing = false; // approved and ended as failed: "D,END,-1" at each approval line of it
    bool left = false;    // the reader has left it (gone back to IDLE or INIT, out of RESULT, reset)
    bool telling = false; // the photo booth is being told of the approval; the outcome comes next
    // How the reader ended it while the photo booth was being told: its end waits for the outcome
    // (given up by the reader once the photo booth had it, otherwise this).
    std::optional<PaymentEventKind> heldEnd;
    std::optional<PaymentEventKind> end;

    bool Exists() const { return id != 0; }
    bool Open() const { return id != 0 && !end; }
    // Open, and the reader still holds it.
    bool Live() const { return Open() && !heldEnd; }
    // Approved and waiting for the photo booth to be told (or for the vend to be ended as failed).
    bool AwaitingBooth() const { return Live() && approved && !told; }
    // Told and waiting for its "D,END".
    bool AwaitingEnd() const { return Live() && told; }
    // The reader works on it or has approved it: closing the program waits for its end.
    bool InHand() const { return Live() && (vending || approved); }
};

} // namespace cassivo
