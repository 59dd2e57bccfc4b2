#pragma once

#include <string>

// What storing a whole new sale gives: the new sale's row id and the invoice
// number it received. Both sale stores answer std::optional<StoredSell> from
// insertCompleteSell; none means that nothing of the sale was stored.
struct StoredSell {
    long long sellId = 0;
    std::string invoiceNumber;
};
