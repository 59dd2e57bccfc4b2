/*
 * Answers a ticket's name, location and product look-ups from maps the test fills. Each look-up
 * runs failIf with its own kind before reading its map, so a failing kind throws out of the
 * awaited task. Unknown ids give an empty string or nullopt, not an error. Only the product
 * look-up suspends, which lets several of them finish in another order than they were made.
 */
#include "fake_ticket_lookups.h"

#include <QCoro/QCoroTimer>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {
std::string nameIn(const std::map<long long, std::string>& names, long long id) {
    const auto found = names.find(id);
    return found == names.end() ? std::string() : found->second;
}
} // namespace

void FakeTicketLookups::addProduct(long long variationId, const std::string& product,
                                   const std::string& variation, long long kitchenId, long long productId) {
    ProductWithVariation entry;
    // With no product id given, it is derived from the variation's: variation 111 belongs to
    // product 11.
    entry.product.id = productId ? productId : variationId - 100;
    entry.product.name = product;
    if (kitchenId >= 0)
        entry.product.kitchenId = kitchenId;
    entry.variation.productId = entry.product.id;
    entry.variation.variationId = variationId;
    entry.variation.variationName = variation;
    products[variationId] = entry;
}

void FakeTicketLookups::failIf(const std::string& kind) const {
    if (failing.count(kind))
        throw std::runtime_error("store offline");
}

QCoro::Task<std::string> FakeTicketLookups::typeOfServiceName(long long id) {
    failIf("service");
    co_return nameIn(services, id);
}

QCoro::Task<std::string> FakeTicketLookups::waiterName(long long id) {
    failIf("waiter");
    co_return nameIn(waiters, id);
}

QCoro::Task<std::string> FakeTicketLookups::tableName(long long id) {
    failIf("table");
    co_return nameIn(tables, id);
}

QCoro::Task<std::string> FakeTicketLookups::contactFirstName(long long id) {
    failIf("contact");
    co_return nameIn(contacts, id);
}

QCoro::Task<std::optional<BusinessLocation>> FakeTicketLookups::businessLocation(long long id) {
    failIf("location");
    const auto found = locations.find(id);
    if (found == locations.end())
        co_return std::nullopt;
    // A copy: co_return moves from an lvalue it is given.
    co_return std::optional<BusinessLocation>(found->second);
}

QCoro::Task<std::optional<ProductWithVariation>>
FakeTicketLookups::productAndVariation(long long variationId) {
    // Recorded before the wait, so the list keeps the order of asking and holds failed look-ups
    // too. Ids 23 and then 21 wait 2 ms and 0 ms, so 21 may finish first.
    productLookUps.push_back(variationId);
    // Answers out of order: a later line's look-up may finish first, as on a
    // store's worker.
    co_await QCoro::sleepFor(std::chrono::milliseconds(variationId % 3));
    // Checked after the wait, so a change made to `failing` meanwhile still counts.
    failIf("product");
    const auto found = products.find(variationId);
    if (found == products.end())
        co_return std::nullopt;
    co_return std::optional<ProductWithVariation>(found->second);
}
