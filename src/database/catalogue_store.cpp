#include "database/catalogue_store.h"

QCoro::Task<Rows> CatalogueStore::getFirstVariations(std::vector<long long> productIds) {
    Rows first;
    for (const long long id : productIds) {
        Rows rows = co_await getVariations(id, std::nullopt, std::nullopt);
        if (!rows.empty())
            first.push_back(std::move(rows.front()));
    }
    co_return first;
}
