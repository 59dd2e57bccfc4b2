#pragma once

#include "helpers/json.h"
#include "model/payment_model.h"
#include "model/product_sell_model.h"

#include <optional>
#include <string>
#include <vector>

// A sale: the header with its lines and payments. An aggregate: build it with
// its fields in order. Keys are the back-office server's field names, which
// are also the columns of the local sells table where one exists.
struct SellModel {
    std::optional<long long> id;
    double changeReturn = 0;
    std::string invoiceNo;
    long long contactId = 0;
    double discountAmount = 0;
    std::string discountType;
    double finalTotal = 0;
    bool isQuotation = false;
    // 1 for a held order, 0 for a paid sale.
    long long isSuspend = 0;
    long long locationId = 0;
    long long resWaiterId = 0;
    long long resTableId = 0;
    std::string status;
    std::string shippingStatus;
    long long taxRateId = 0;
    std::optional<long long> onlineSaleId;
    double shippingCharge = 0;
    double packingCharge = 0;
    long long typesOfServiceId = 0;
    std::string createdAt;
    std::vector<PaymentModel> payments;
    std::vector<ProductSellModel> products;

    // Strict reader of a stored sale (a sells row with "products" and
    // "payments") or of the sale map built at checkout; throws JsonKindError.
    static SellModel fromJson(const Json& map);

    // 20 keys; is_quotation as a JSON boolean; change_return and created_at
    // are not written.
    Json toJson() const;
};
