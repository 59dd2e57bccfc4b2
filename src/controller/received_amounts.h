#pragma once

#include "helpers/json.h"

// What a receipt shows as received for a paid sale. Payments reach the
// receipt without `amountReceived` when the sale was paid by cash and card
// or is printed again from the store; the receipt would then read them as
// unpaid ("Credit Sale", nothing received).
namespace ReceivedAmounts {

// The payload with each payment under "sells" that has no `amountReceived`
// given its amount, and the sale's `change_return` added to the first such
// cash payment (change is handed back from the cash). Payments that carry
// an amount received keep it. Hand the result to the receipt only: the
// body posted to the back office is the payload as it was.
Json fill(Json payload);

} // namespace ReceivedAmounts
