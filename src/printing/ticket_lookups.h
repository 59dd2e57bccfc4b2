#pragma once

#include "model/business_location_model.h"
#include "model/product_with_variation.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// What the tickets look up in the store: each answers nothing (or an empty
// name) when there is no such record, and throws when the look-up itself
// fails, so a ticket can tell "none" from "could not be read".
class TicketLookups {
public:
    virtual ~TicketLookups() = default;

    // The first record's name (a waiter's first name); empty when none.
    virtual QCoro::Task<std::string> typeOfServiceName(long long id) = 0;
    virtual QCoro::Task<std::string> waiterName(long long id) = 0;
    virtual QCoro::Task<std::string> tableName(long long id) = 0;
    // The first customer's first name; empty when none or it has none.
    virtual QCoro::Task<std::string> contactFirstName(long long id) = 0;
    virtual QCoro::Task<std::optional<BusinessLocation>> businessLocation(long long id) = 0;
    // None when the variation is unknown or its product not listed.
    virtual QCoro::Task<std::optional<ProductWithVariation>> productAndVariation(long long variationId) = 0;
};
