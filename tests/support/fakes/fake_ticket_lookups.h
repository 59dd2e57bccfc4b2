#pragma once

#include "printing/ticket_lookups.h"

#include <map>
#include <set>
#include <string>

// Look-ups answered from maps; a kind named in `failing` throws "store
// offline" ("service", "waiter", "table", "contact", "location", "product").
class FakeTicketLookups : public TicketLookups {
public:
    std::map<long long, std::string> services, waiters, tables, contacts;
    std::map<long long, BusinessLocation> locations;
    std::map<long long, ProductWithVariation> products; // by variation id
    std::set<std::string> failing;
    // The variation ids asked for, in order.
    std::vector<long long> productLookUps;

    // A product with one variation, in kitchen `kitchenId` (none when < 0).
    void addProduct(long long variationId, const std::string& product, const std::string& variation,
                    long long kitchenId, long long productId = 0);

    QCoro::Task<std::string> typeOfServiceName(long long id) override;
    QCoro::Task<std::string> waiterName(long long id) override;
    QCoro::Task<std::string> tableName(long long id) override;
    QCoro::Task<std::string> contactFirstName(long long id) override;
    QCoro::Task<std::optional<BusinessLocation>> businessLocation(long long id) override;
    QCoro::Task<std::optional<ProductWithVariation>> productAndVariation(long long variationId) override;

private:
    void failIf(const std::string& kind) const;
};
