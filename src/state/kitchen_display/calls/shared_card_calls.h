#pragma once

#include "state/kitchen_display/calls/order_card_calls.h"

#include <memory>

// The calls of one display's cards, made together: the reads that cards
// start in one turn of the event loop (a display building its cards, every
// card reloading at once) become one read of the catalogue of all their
// products, one of the tables and one of the types of service; each card
// gets its part of the answer. Writes and single look-ups go straight on.
class SharedCardCalls : public OrderCardCalls {
public:
    explicit SharedCardCalls(std::shared_ptr<OrderCardCalls> calls);

    QCoro::Task<std::vector<ProductModel>> getProducts(long long productId) override;
    QCoro::Task<std::vector<VariationModel>> getVariations(long long productId) override;
    QCoro::Task<CardCatalogue> catalogueOf(std::vector<long long> productIds) override;
    QCoro::Task<std::vector<TableModel>> getTables() override;
    QCoro::Task<std::vector<TypeOfService>> getTypesOfService() override;
    QCoro::Task<bool> updatePreparingStatus(long long sellLineId, std::string preparingStatus) override;

    struct Pending;

private:
    std::shared_ptr<Pending> m_pending;
};
