#pragma once

#include "model/code_match.h"
#include "model/contact_model.h"
#include "model/product_model.h"
#include "model/table_model.h"
#include "model/taxonomy_model.h"
#include "model/type_of_service_model.h"
#include "model/unit_model.h"
#include "model/variation_entry.h"
#include "model/variation_model.h"
#include "model/waiter_model.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

// The catalogue and contact reads of the sales screen, as its state classes
// make them. The real ones go through the controllers (and so the chosen
// store); tests hand in answers of their own, in any order.
class SalesReads {
public:
    virtual ~SalesReads() = default;

    // Active, sellable products of the selected location by name.
    virtual QCoro::Task<std::vector<ProductModel>> getProducts(std::optional<long long> limit,
                                                               std::optional<long long> productId) = 0;
    // Always without a brand. None, not an empty list, when `stop` stopped
    // it under way (the local store heeds it, SQL Server runs it through).
    virtual QCoro::Task<std::optional<std::vector<ProductModel>>>
    searchProducts(std::optional<long long> categoryId, std::string text, std::stop_token stop) = 0;
    // The code looked up exactly in the search's scope (always without a
    // brand): products whose SKU equals it ignoring case, else variations
    // whose sub-SKU does; at most two of each.
    virtual QCoro::Task<CodeMatch> findByCode(std::optional<long long> categoryId, std::string code) = 0;
    virtual QCoro::Task<std::vector<VariationModel>> getVariations(std::optional<long long> productId,
                                                                   std::optional<std::string> subSku,
                                                                   std::optional<long long> variationId) = 0;
    // The variation with its product and, when `withUnits`, the product's
    // units, in one read; none when the variation is unknown.
    virtual QCoro::Task<std::optional<VariationEntry>> getVariationEntry(long long variationId,
                                                                         bool withUnits) = 0;
    // The first variation of each of these products that has one, in one
    // read; in no set order.
    virtual QCoro::Task<std::vector<VariationModel>>
    getFirstVariations(std::vector<long long> productIds) = 0;
    virtual QCoro::Task<std::vector<TaxonomyModel>> getTaxonomies() = 0;
    virtual QCoro::Task<std::vector<UnitModel>> getUnits(std::optional<long long> unitId) = 0;
    virtual QCoro::Task<std::vector<TypeOfService>> getTypesOfService() = 0;
    virtual QCoro::Task<std::vector<Contact>> getContacts(std::optional<long long> contactId,
                                                          std::optional<std::string> search) = 0;
    // Creates the customer on the server and stores it; throws on failure.
    virtual QCoro::Task<Contact> addOnlineContact(Json contact) = 0;
    // Sends the whole contact to the server, then stores it; throws when an
    // id is missing or the server refuses.
    virtual QCoro::Task<Json> updateContact(Contact contact) = 0;
    // Every stored waiter and every stored table (the totals panel's selectors).
    virtual QCoro::Task<std::vector<WaiterModel>> getWaiters() = 0;
    virtual QCoro::Task<std::vector<TableModel>> getTables() = 0;

    // Through the controllers, a new one for each call.
    static std::shared_ptr<SalesReads> controllers();
};
