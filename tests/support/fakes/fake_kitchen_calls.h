#pragma once

#include "printing/event_gate.h"
#include "state/kitchen_display/calls/order_card_calls.h"
#include "state/kitchen_display/calls/waiter_notification_sender.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// An order card's calls: reads go to the controllers (the seeded store) and
// are counted; the state writes are recorded and answered as the test says,
// at once or when released.
class FakeOrderCardCalls : public OrderCardCalls {
public:
    bool answer = true;
    bool holding = false;
    // Every write as "lineId:text", in order.
    std::vector<std::string> writes;
    // Reads of product names: single products, and catalogues of many.
    int productReads = 0;
    int catalogueReads = 0;
    int tableReads = 0;
    int serviceReads = 0;
    // Set: catalogue reads fail with this text.
    std::optional<std::string> catalogueError;
    // Set: each catalogue read waits until releaseCatalogues().
    bool holdingCatalogues = false;

    size_t heldCount() const { return m_held.size(); }
    // Answers the index-th held write (counted from the first ever held).
    void release(size_t index, bool value);
    size_t heldCatalogueCount() const { return m_heldCatalogues.size(); }
    // Lets every held catalogue read go on to the store.
    void releaseCatalogues();

    QCoro::Task<std::vector<ProductModel>> getProducts(long long productId) override;
    QCoro::Task<std::vector<VariationModel>> getVariations(long long productId) override;
    QCoro::Task<CardCatalogue> catalogueOf(std::vector<long long> productIds) override;
    QCoro::Task<std::vector<TableModel>> getTables() override;
    QCoro::Task<std::vector<TypeOfService>> getTypesOfService() override;
    QCoro::Task<bool> updatePreparingStatus(long long sellLineId, std::string preparingStatus) override;

private:
    std::shared_ptr<OrderCardCalls> m_real = OrderCardCalls::controllers();
    std::vector<std::shared_ptr<EventGate>> m_held;
    std::vector<std::shared_ptr<EventGate>> m_heldCatalogues;
};

// Waiter notifications as a test sees them: every one sent, with where it
// went; while `holding`, each waits until released.
class RecordingWaiterSenders {
public:
    struct Sent {
        std::string address;
        int port = 0;
        std::string title;
        std::string message;
    };
    bool holding = false;

    WaiterSenderFactory factory();
    const std::vector<Sent>& sent() const { return *m_sent; }
    size_t heldCount() const { return m_held->size(); }
    void release(size_t index);

private:
    std::shared_ptr<std::vector<Sent>> m_sent = std::make_shared<std::vector<Sent>>();
    std::shared_ptr<std::vector<std::shared_ptr<EventGate>>> m_held =
        std::make_shared<std::vector<std::shared_ptr<EventGate>>>();
};
