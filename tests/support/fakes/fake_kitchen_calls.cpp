/*
 * Sits between an order card and its real calls: reads go through to m_real, while status writes
 * are only recorded and get their answer from the test. A held call appends a shared EventGate to
 * a list and suspends on it; a release opens the gate and lets the call finish. Opened gates stay
 * in their lists, so an index keeps its meaning and the held counts never fall. The waiter senders
 * work the same way, on lists they share with the recorder that made them.
 */
#include "fake_kitchen_calls.h"

#include <stdexcept>

void FakeOrderCardCalls::release(size_t index, bool value) {
    // An index that was never held throws std::out_of_range.
    m_held.at(index)->open(value ? 1 : 0);
}

QCoro::Task<std::vector<ProductModel>> FakeOrderCardCalls::getProducts(long long productId) {
    ++productReads;
    co_return co_await m_real->getProducts(productId);
}

QCoro::Task<std::vector<VariationModel>> FakeOrderCardCalls::getVariations(long long productId) {
    co_return co_await m_real->getVariations(productId);
}

QCoro::Task<CardCatalogue> FakeOrderCardCalls::catalogueOf(std::vector<long long> productIds) {
    // A catalogue read raises both counters, so productReads minus catalogueReads is the number of
    // single product reads.
    ++productReads;
    ++catalogueReads;
    if (holdingCatalogues) {
        auto gate = std::make_shared<EventGate>();
        m_heldCatalogues.push_back(gate);
        co_await *gate;
    }
    // Looked up after the wait, so an error set while the read is held still makes it fail.
    if (catalogueError)
        throw std::runtime_error(*catalogueError);
    co_return co_await m_real->catalogueOf(std::move(productIds));
}

void FakeOrderCardCalls::releaseCatalogues() {
    for (const std::shared_ptr<EventGate>& gate : m_heldCatalogues)
        gate->open(1);
}

QCoro::Task<std::vector<TableModel>> FakeOrderCardCalls::getTables() {
    ++tableReads;
    co_return co_await m_real->getTables();
}

QCoro::Task<std::vector<TypeOfService>> FakeOrderCardCalls::getTypesOfService() {
    ++serviceReads;
    co_return co_await m_real->getTypesOfService();
}

QCoro::Task<bool> FakeOrderCardCalls::updatePreparingStatus(long long sellLineId,
                                                            std::string preparingStatus) {
    writes.push_back(std::to_string(sellLineId) + ":" + preparingStatus);
    if (!holding)
        co_return answer;
    auto gate = std::make_shared<EventGate>();
    m_held.push_back(gate);
    co_return co_await *gate == 1;
}

namespace {

class RecordingSender : public WaiterNotificationSender {
public:
    RecordingSender(std::string address, int port, bool holding,
                    std::shared_ptr<std::vector<RecordingWaiterSenders::Sent>> sent,
                    std::shared_ptr<std::vector<std::shared_ptr<EventGate>>> held)
        : m_address(std::move(address)), m_port(port), m_holding(holding), m_sent(std::move(sent)),
          m_held(std::move(held)) {}

    QCoro::Task<bool> sendNotification(std::string title, std::string message) override {
        auto sent = m_sent;
        sent->push_back({m_address, m_port, std::move(title), std::move(message)});
        if (m_holding) {
            auto gate = std::make_shared<EventGate>();
            m_held->push_back(gate);
            co_await *gate;
        }
        co_return true;
    }

private:
    std::string m_address;
    int m_port;
    bool m_holding;
    std::shared_ptr<std::vector<RecordingWaiterSenders::Sent>> m_sent;
    std::shared_ptr<std::vector<std::shared_ptr<EventGate>>> m_held;
};

} // namespace

WaiterSenderFactory RecordingWaiterSenders::factory() {
    return [this](const std::string& address, int port) -> std::unique_ptr<WaiterNotificationSender> {
        // `holding` is copied when a sender is made, so a later change reaches only senders made
        // after it. The factory uses this recorder and must not be called once it is gone; the
        // senders need only the shared lists.
        return std::make_unique<RecordingSender>(address, port, holding, m_sent, m_held);
    };
}

void RecordingWaiterSenders::release(size_t index) {
    m_held->at(index)->open(1);
}
