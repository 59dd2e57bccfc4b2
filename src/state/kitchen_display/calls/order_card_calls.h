#pragma once

#include "model/product_model.h"
#include "model/table_model.h"
#include "model/type_of_service_model.h"
#include "model/variation_model.h"

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <string>
#include <vector>

// What the rows of cards name: the listed products among some ids, and the
// variations of the variable ones among them.
struct CardCatalogue {
    std::map<long long, ProductModel> products;                  // by product id
    std::map<long long, std::vector<VariationModel>> variations; // by product id
};

// What an order card asks of the stores, as the controllers answer it.
class OrderCardCalls {
public:
    virtual ~OrderCardCalls() = default;

    // The active, sellable product of the selected location with that id.
    virtual QCoro::Task<std::vector<ProductModel>> getProducts(long long productId) = 0;
    virtual QCoro::Task<std::vector<VariationModel>> getVariations(long long productId) = 0;
    // The products and variations of all those ids at once; by default one
    // product (and variation) read per id.
    virtual QCoro::Task<CardCatalogue> catalogueOf(std::vector<long long> productIds);
    virtual QCoro::Task<std::vector<TableModel>> getTables() = 0;
    virtual QCoro::Task<std::vector<TypeOfService>> getTypesOfService() = 0;
    // True when the store took the line's state.
    virtual QCoro::Task<bool> updatePreparingStatus(long long sellLineId, std::string preparingStatus) = 0;

    // Through the controllers (the chosen store at each call).
    static std::shared_ptr<OrderCardCalls> controllers();
};
