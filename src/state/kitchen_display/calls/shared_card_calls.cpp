/*
 * Merges the reads that several cards start in the same turn of the event loop. A read joins the
 * batch in its slot of Pending, or opens one through gather(), then waits on a gate of its own in
 * answered(). When the zero timer fires, the slot is emptied and runBatch() makes the single read,
 * stores its value or error and opens the gates. Each caller then copies what it needs from the
 * shared batch.
 */
#include "state/kitchen_display/calls/shared_card_calls.h"

#include "printing/event_gate.h"

#include <QTimer>

#include <functional>
#include <optional>
#include <set>
#include <stdexcept>

namespace {

// One read that several callers wait for.
template <typename T> struct Batch {
    std::vector<std::shared_ptr<EventGate>> waiters;
    std::set<long long> ids; // the catalogue's product ids
    std::optional<T> value;
    // Used only when value is empty, so a failure with an empty text still counts as one.
    std::string error;
};

// Both parameters are taken by value: the coroutine's frame then keeps the batch and the read
// alive, though the caller drops the task at once.
template <typename T>
QCoro::Task<void> runBatch(std::shared_ptr<Batch<T>> batch, std::function<QCoro::Task<T>()> read) {
    try {
        batch->value = co_await read();
    } catch (const std::exception& e) {
        batch->error = e.what();
    }
    // No waiter can be added during this loop, because the batch left its slot before the read
    // began.
    for (const std::shared_ptr<EventGate>& gate : batch->waiters)
        gate->open(1);
}

// Waits for the batch's answer; its failure fails every caller alike.
template <typename T> QCoro::Task<void> answered(std::shared_ptr<Batch<T>> batch) {
    // One gate per caller. It is registered before the first suspension, so it is in the list by
    // the time the timer starts the read.
    auto gate = std::make_shared<EventGate>();
    batch->waiters.push_back(gate);
    co_await *gate;
    if (!batch->value)
        throw std::runtime_error(batch->error);
}

} // namespace

// Shared with the queued timers, so a batch still runs if its SharedCardCalls is destroyed first.
// A slot is set only from the first request until the event loop turns.
struct SharedCardCalls::Pending {
    std::shared_ptr<OrderCardCalls> calls;
    std::shared_ptr<Batch<CardCatalogue>> catalogue;
    std::shared_ptr<Batch<std::vector<TableModel>>> tables;
    std::shared_ptr<Batch<std::vector<TypeOfService>>> services;
};

namespace {

// The batch now gathering callers in `slot`, started when the event loop
// next turns; callers coming after that start a batch of their own.
template <typename T, typename Start>
std::shared_ptr<Batch<T>> gather(std::shared_ptr<SharedCardCalls::Pending> pending,
                                 std::shared_ptr<Batch<T>> SharedCardCalls::Pending::*slot, Start start) {
    if (!((*pending).*slot)) {
        auto batch = std::make_shared<Batch<T>>();
        (*pending).*slot = batch;
        // The delay of 0 still goes through the event loop, which lets callers in the current turn
        // add their ids. Emptying the slot first sends later callers to a new batch instead of one
        // whose ids were already read.
        QTimer::singleShot(0, [pending, slot, batch, start] {
            ((*pending).*slot).reset();
            std::function<QCoro::Task<T>()> read = [calls = pending->calls, batch, start] {
                return start(*calls, *batch);
            };
            runBatch<T>(batch, std::move(read));
        });
    }
    // Still set here even for a new batch, as the timer only queues its work.
    return (*pending).*slot;
}

} // namespace

SharedCardCalls::SharedCardCalls(std::shared_ptr<OrderCardCalls> calls)
    : m_pending(std::make_shared<Pending>()) {
    m_pending->calls = std::move(calls);
}

QCoro::Task<std::vector<ProductModel>> SharedCardCalls::getProducts(long long productId) {
    return m_pending->calls->getProducts(productId);
}

QCoro::Task<std::vector<VariationModel>> SharedCardCalls::getVariations(long long productId) {
    return m_pending->calls->getVariations(productId);
}

QCoro::Task<bool> SharedCardCalls::updatePreparingStatus(long long sellLineId, std::string preparingStatus) {
    return m_pending->calls->updatePreparingStatus(sellLineId, std::move(preparingStatus));
}

QCoro::Task<CardCatalogue> SharedCardCalls::catalogueOf(std::vector<long long> productIds) {
    const auto start = [](OrderCardCalls& calls, const Batch<CardCatalogue>& batch) {
        return calls.catalogueOf(std::vector<long long>(batch.ids.begin(), batch.ids.end()));
    };
    std::shared_ptr<Batch<CardCatalogue>> batch = gather(m_pending, &Pending::catalogue, start);
    // Added after gather() but before the timer fires, and start reads the ids only then. Cards
    // asking for {5, 7} and {7, 9} in one turn cause one read of {5, 7, 9}.
    batch->ids.insert(productIds.begin(), productIds.end());
    co_await answered(batch);
    const CardCatalogue& all = *batch->value;
    // Each card copies only its own products.
    CardCatalogue mine;
    // Ids missing from the answer are left out, and a repeated id changes nothing. From the wait
    // on, only the batch and the parameters are used, not this object.
    for (long long id : productIds) {
        if (const auto product = all.products.find(id); product != all.products.end())
            mine.products.try_emplace(id, product->second);
        if (const auto variations = all.variations.find(id); variations != all.variations.end())
            mine.variations.try_emplace(id, variations->second);
    }
    co_return mine;
}

QCoro::Task<std::vector<TableModel>> SharedCardCalls::getTables() {
    const auto start = [](OrderCardCalls& calls, const Batch<std::vector<TableModel>>&) {
        return calls.getTables();
    };
    const std::shared_ptr<Batch<std::vector<TableModel>>> batch = gather(m_pending, &Pending::tables, start);
    co_await answered(batch);
    // A copy: co_return moves from what it is given, and others share this answer.
    std::vector<TableModel> tables = *batch->value;
    co_return tables;
}

QCoro::Task<std::vector<TypeOfService>> SharedCardCalls::getTypesOfService() {
    const auto start = [](OrderCardCalls& calls, const Batch<std::vector<TypeOfService>>&) {
        return calls.getTypesOfService();
    };
    const std::shared_ptr<Batch<std::vector<TypeOfService>>> batch =
        gather(m_pending, &Pending::services, start);
    co_await answered(batch);
    std::vector<TypeOfService> services = *batch->value;
    co_return services;
}
