#pragma once

#include "helpers/json.h"

#include <optional>
#include <string>

// The product list's edit dialog: its five texts, the price calculator that
// keeps margin and selling price in step, and the body a save sends.
struct ProductEditValues {
    long long productId = 0;
    std::string name;
    std::string sku;
    std::string purchasePrice;
    std::string margin;
    std::string sellingPrice;

    // After an edit of any price text: a selling price other than 0 sets the
    // margin from the two prices; else a margin sets the selling price.
    void updateCalculations();
    // Why the prices cannot be sent, naming the field: a price that the
    // product form would refuse, or a margin that is no number. An empty
    // text goes as 0.
    std::optional<std::string> refusal() const;
    Json body() const;

    // (selling - purchase) / purchase × 100 with two decimals when the
    // purchase price is a number other than 0 and the selling price a
    // number; "0" otherwise.
    static std::string profitMargin(std::optional<double> purchase, std::optional<double> selling);

    bool operator==(const ProductEditValues&) const = default;
};
