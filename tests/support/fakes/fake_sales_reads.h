#pragma once

#include "printing/event_gate.h"
#include "state/home_widget/reads/sales_reads.h"

#include <memory>
#include <string>
#include <vector>

// The sales screen's reads over lists a test fills in. Answers are taken
// when a read is made; while `holding` is set each read waits until the test
// releases it, in any order, so tests can make answers overtake each other.
class FakeSalesReads : public SalesReads {
public:
    std::vector<ProductModel> products;
    std::vector<VariationModel> variations;
    std::vector<TaxonomyModel> taxonomies;
    std::vector<UnitModel> units;
    std::vector<TypeOfService> typesOfService;
    std::vector<Contact> contacts;
    // The contact the quick add answers; the add throws while it has no id.
    Contact addedContact;
    std::vector<Json> addedContactMaps;
    std::vector<WaiterModel> waiters;
    std::vector<TableModel> tables;
    // Contacts sent to updateContact; the update throws this text when set.
    std::vector<Contact> updatedContacts;
    std::string updateError;

    bool holding = false;

    // Every read made, as "name:argument".
    std::vector<std::string> calls;
    // Reads still waiting, by their index among all held reads.
    size_t heldCount() const { return m_held.size(); }
    std::vector<size_t> waiting() const;
    const std::string& heldCall(size_t index) const { return m_held[index].call; }
    void release(size_t index);
    void releaseAll();
    // Releases every waiting read (and those they start) until none waits.
    void drain();

    QCoro::Task<std::vector<ProductModel>> getProducts(std::optional<long long> limit,
                                                       std::optional<long long> productId) override;
    // A search whose stop was asked for before its answer is let through
    // answers none, as the local store does.
    QCoro::Task<std::optional<std::vector<ProductModel>>>
    searchProducts(std::optional<long long> categoryId, std::string text, std::stop_token stop) override;
    // Searches answered none because they had been stopped.
    int stoppedSearches = 0;
    QCoro::Task<CodeMatch> findByCode(std::optional<long long> categoryId, std::string code) override;
    QCoro::Task<std::vector<VariationModel>> getVariations(std::optional<long long> productId,
                                                           std::optional<std::string> subSku,
                                                           std::optional<long long> variationId) override;
    QCoro::Task<std::optional<VariationEntry>> getVariationEntry(long long variationId, bool withUnits) override;
    QCoro::Task<std::vector<VariationModel>> getFirstVariations(std::vector<long long> productIds) override;
    QCoro::Task<std::vector<TaxonomyModel>> getTaxonomies() override;
    QCoro::Task<std::vector<UnitModel>> getUnits(std::optional<long long> unitId) override;
    QCoro::Task<std::vector<TypeOfService>> getTypesOfService() override;
    QCoro::Task<std::vector<Contact>> getContacts(std::optional<long long> contactId,
                                                  std::optional<std::string> search) override;
    QCoro::Task<Contact> addOnlineContact(Json contact) override;
    QCoro::Task<Json> updateContact(Contact contact) override;
    QCoro::Task<std::vector<WaiterModel>> getWaiters() override;
    QCoro::Task<std::vector<TableModel>> getTables() override;

    // Handles posted events until nothing more is due (gates resume that way).
    static void settle();

private:
    struct Held {
        std::string call;
        std::shared_ptr<EventGate> gate;
    };
    QCoro::Task<void> hold(std::string call);
    std::vector<ProductModel> productsFound(std::optional<long long> limit, std::optional<long long> productId) const;
    std::vector<UnitModel> unitsFound(std::optional<long long> unitId) const;

    std::vector<Held> m_held;
};

// The sales screen's small catalogue: a single product (id 1, variation 11,
// "5.50", sub-SKU 123, unit 1), a variable one with two template names (id
// 2, variations 21-23), a combo (id 3, variation 31), an inactive single
// (id 4, variation 41, sub-SKU 7); two categories with English and Arabic
// names; units "Pc" (1) and "Dz" (2, 12 of unit 1); types of service 1-4;
// the walk-in customer (1) and one customer (2).
void seedSalesCatalogue(FakeSalesReads& reads);
