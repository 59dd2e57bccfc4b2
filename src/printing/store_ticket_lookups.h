/*
 * Declares the implementation of the ticket look-ups that reads through the data controllers;
 * callers holding a TicketLookups reference, such as TicketNames::lookUp, await these coroutines
 * without knowing where the records come from.
 */
#pragma once

#include "printing/ticket_lookups.h"

// The look-ups through the data controllers, one controller per call.
class StoreTicketLookups : public TicketLookups {
public:
    QCoro::Task<std::string> typeOfServiceName(long long id) override;
    QCoro::Task<std::string> waiterName(long long id) override;
    QCoro::Task<std::string> tableName(long long id) override;
    QCoro::Task<std::string> contactFirstName(long long id) override;
    QCoro::Task<std::optional<BusinessLocation>> businessLocation(long long id) override;
    QCoro::Task<std::optional<ProductWithVariation>> productAndVariation(long long variationId) override;
};
