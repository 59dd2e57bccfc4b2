#pragma once

#include "helpers/json.h"
#include "model/sell_model.h"
#include "model/stored_sell.h"

#include <QCoro/QCoroTask>

#include <optional>

// What a checkout asks of the sale store.
class SaleRecords {
public:
    virtual ~SaleRecords() = default;

    // A whole new sale with the next invoice number; none when nothing was
    // stored.
    virtual QCoro::Task<std::optional<StoredSell>> insertCompleteSell(SellModel sell) = 0;
    // The stored sale rewritten and unsynchronised: {"invoice_no",
    // "existingVariation"}, or none.
    virtual QCoro::Task<std::optional<Json>> updateSell(long long sellId, SellModel sell) = 0;
    // The stored, undeleted sale; none when there is none or it cannot be read.
    virtual QCoro::Task<std::optional<SellModel>> findSell(long long sellId) = 0;
};
