/*
 * Serves catalogue reads by turning store rows into models, and copies the back office's catalogue
 * the other way, models into rows. A download runs from the service's fetchProducts through
 * storeInto, which builds one page for insertPage; storeCatalogue enters the same path with lists
 * fetched earlier. Both hand storeInto a DownloadResult by reference, so counts written before a
 * throw still reach the caller beside the error. Single links go through writeLink to
 * writeLinkRow, which tells a collision of joined ids from a real refusal, and holds checks
 * afterwards which records the store has.
 */
#include "controller/product_controller.h"

#include "controller/master_data.h"
#include "database/schema/catalogue_columns.h"
#include "database/schema/link_id.h"
#include "database/sql_error.h"
#include "database/store_status.h"
#include "database/stores.h"
#include "helpers/log.h"
#include "model/read_rules.h"

#include <map>
#include <set>

namespace {

// A stored row's id joins the two ids; its own columns say which they are.
ProductLocationModel storedLink(const Json& row) {
    return ProductLocationModel{ProductLocationModel::_parseInt(row.value("product_id", Json())),
                                ProductLocationModel::_parseInt(row.value("location_id", Json()))};
}

} // namespace

Json ProductController::productRowMap(const ProductModel& product) {
    return CatalogueColumns::productRecords().valuesOf(product);
}

Json ProductController::variationMap(const VariationModel& variation) {
    return CatalogueColumns::variationRecords().valuesOf(variation);
}

Json ProductController::comboMap(const ComboVariationModel& combo) {
    return CatalogueColumns::comboRecords().valuesOf(combo);
}

// Both stores are members and the choice is made anew at each call, so a changed selection takes
// effect at the next call. A coroutine waiting on the store still uses this controller, which must
// outlive it.
CatalogueStore& ProductController::store() {
    return Stores::chosen<CatalogueStore>(m_sqlite, m_mssql);
}

QCoro::Task<std::vector<ProductModel>> ProductController::getProducts(std::optional<long long> limit,
                                                                      std::optional<long long> productId) {
    // The store takes the product id before the limit, the reverse of this method. Both are
    // optional numbers, so swapping them would compile and read the wrong thing.
    const Rows rows = co_await store().getProducts(productId, limit);
    co_return MasterData::fromRows(rows, &ProductModel::fromJsonLocal);
}

QCoro::Task<std::vector<ProductModel>> ProductController::getProductCards(std::optional<long long> limit,
                                                                         std::string holding) {
    const std::vector<ProductCardRow> rows = co_await store().getProductCards(limit, std::move(holding));
    // The models start with their defaults and get three fields here, so a card's product is no
    // full record: passed to productRowMap for storing, it would write defaults for the rest.
    std::vector<ProductModel> products(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        products[i].id = rows[i].id;
        products[i].name = rows[i].name;
        products[i].sku = rows[i].sku;
    }
    co_return products;
}

QCoro::Task<std::vector<ProductModel>> ProductController::getProductsOf(std::vector<long long> productIds) {
    // No ids means no products, not every product, and the store is left unasked.
    if (productIds.empty())
        co_return std::vector<ProductModel>();
    const Rows rows = co_await store().getProductsOf(std::move(productIds));
    co_return MasterData::fromRows(rows, &ProductModel::fromJsonLocal);
}

QCoro::Task<std::vector<VariationModel>>
ProductController::getVariationsOf(std::vector<long long> productIds) {
    if (productIds.empty())
        co_return std::vector<VariationModel>();
    const Rows rows = co_await store().getVariationsOf(std::move(productIds));
    co_return MasterData::fromRows(rows, &VariationModel::fromJsonForLocal);
}

QCoro::Task<std::vector<VariationModel>>
ProductController::getVariations(std::optional<long long> productId, std::optional<std::string> subSku,
                                 std::optional<long long> variationId) {
    if (!productId && !subSku && !variationId)
        co_return std::vector<VariationModel>();
    // The stores test the product id first; only one filter is handed on,
    // the variation id before the product id before the sub-SKU.
    if (variationId) {
        // With product id 7 and variation id 42, only 42 goes on. The variation is not checked
        // against product 7, so a caller that needs both to match compares productId itself.
        productId.reset();
        subSku.reset();
    } else if (productId) {
        subSku.reset();
    }
    // The order differs from this method's own parameters: the store takes the variation id second
    // and the sub-SKU last.
    const Rows rows = co_await store().getVariations(productId, variationId, std::move(subSku));
    co_return MasterData::fromRows(rows, &VariationModel::fromJsonForLocal);
}

QCoro::Task<std::vector<VariationModel>>
ProductController::getFirstVariations(std::vector<long long> productIds) {
    if (productIds.empty())
        co_return std::vector<VariationModel>();
    // The product's first variation is its lowest row, as a read by product
    // id lists it first.
    const Rows rows = co_await store().getVariationsOf(std::move(productIds));
    // Holds pointers into `rows`, which must stay unchanged until the models are built below.
    // Being ordered by key, the map also gives the result its product id order.
    std::map<long long, const Json*> first;
    for (const Json& row : rows) {
        // A reference to the map's slot, which starts as null for a product not met before, so
        // assigning to it updates the map. Rows of product 5 with ids 12 and 9 and of product 3
        // with id 20 leave 9 for product 5 and 20 for product 3; the result lists 20, then 9.
        const Json*& kept = first[row.value("product_id", 0LL)];
        if (!kept || row.value("id", 0LL) < kept->value("id", 0LL))
            kept = &row;
    }
    std::vector<VariationModel> variations;
    variations.reserve(first.size());
    for (const auto& [productId, row] : first)
        variations.push_back(VariationModel::fromJsonForLocal(*row));
    co_return variations;
}

QCoro::Task<std::vector<ProductModel>> ProductController::searchProducts(std::optional<long long> brandId,
                                                                         std::optional<long long> categoryId,
                                                                         std::string query) {
    const Rows rows = co_await store().searchProducts(brandId, categoryId, std::move(query));
    co_return MasterData::fromRows(rows, &ProductModel::fromJsonLocal);
}

QCoro::Task<std::optional<std::vector<ProductModel>>>
ProductController::searchProducts(std::optional<long long> brandId, std::optional<long long> categoryId,
                                  std::string query, std::stop_token stop) {
    const std::optional<Rows> rows =
        co_await store().searchProducts(brandId, categoryId, std::move(query), std::move(stop));
    // Told apart from an empty result before the rows are read: a search that ran through and
    // found nothing goes on to return an empty list.
    if (!rows)
        co_return std::nullopt;
    co_return MasterData::fromRows(*rows, &ProductModel::fromJsonLocal);
}

QCoro::Task<CodeMatch> ProductController::findByCode(std::optional<long long> categoryId, std::string code) {
    co_return co_await store().findByCode(categoryId, std::move(code));
}

QCoro::Task<std::vector<ComboVariationModel>> ProductController::getComboVariations() {
    const Rows rows = co_await store().getComboVariations();
    co_return MasterData::fromRows(rows, &ComboVariationModel::fromJson);
}

QCoro::Task<std::vector<ProductLocationModel>> ProductController::getProductLocations() {
    const Rows rows = co_await store().getProductLocations();
    co_return MasterData::fromRows(rows, &storedLink);
}

QCoro::Task<std::optional<VariationEntry>> ProductController::getVariationEntry(long long variationId,
                                                                               bool withUnits) {
    const VariationEntryRows rows = co_await store().getVariationEntry(variationId, withUnits);
    const auto variations = MasterData::fromRows(rows.variation, &VariationModel::fromJsonForLocal);
    if (variations.empty())
        co_return std::nullopt;
    const auto products = MasterData::fromRows(rows.product, &ProductModel::fromJsonLocal);
    VariationEntry entry{variations.front(), std::nullopt, MasterData::fromRows(rows.units, &UnitModel::fromJson)};
    // The product may be missing while the entry still stands, unlike
    // getProductAndVariationByVariationId, which answers none in that case. Callers test
    // entry.product before using it.
    if (!products.empty())
        entry.product = products.front();
    co_return entry;
}

// Two reads in turn, since the product id is known only from the variation. The second goes
// through getProducts and so keeps its listing rules, which is why a known variation can still
// give none.
QCoro::Task<std::optional<ProductWithVariation>>
ProductController::getProductAndVariationByVariationId(long long variationId) {
    const std::vector<VariationModel> variations =
        co_await getVariations(std::nullopt, std::nullopt, variationId);
    if (variations.empty())
        co_return std::nullopt;
    // The limit comes first in getProducts, so it is passed as none explicitly; the product id
    // alone would be taken for a limit.
    const std::vector<ProductModel> products =
        co_await getProducts(std::nullopt, variations.front().productId);
    if (products.empty())
        co_return std::nullopt;
    co_return ProductWithVariation{products.front(), variations.front()};
}

QCoro::Task<Json> ProductController::addProduct(ProductModel product) {
    co_return co_await store().addProduct(productRowMap(product));
}

QCoro::Task<Json> ProductController::addVariation(VariationModel variation) {
    co_return co_await store().addVariation(variationMap(variation));
}

QCoro::Task<Json> ProductController::addComboVariation(ComboVariationModel combo) {
    co_return co_await store().addComboVariation(comboMap(combo));
}

QCoro::Task<Json> ProductController::addProductLocation(ProductLocationModel link) {
    co_return co_await store().addProductLocation(link.productId, link.locationId);
}

QCoro::Task<bool> ProductController::updateKitchenId(long long productId, long long kitchenId) {
    co_return co_await store().updateKitchen(productId, kitchenId);
}

QCoro::Task<Json> ProductController::update(Json productUpdate) {
    co_return co_await store().updateProduct(std::move(productUpdate));
}

QCoro::Task<Json> ProductController::editProduct(long long productId, Json product) {
    // Awaited outside the try: when the server call throws, its exception passes on as it is and
    // the stored copy is left alone.
    Json answer = co_await m_service.editProduct(productId, std::move(product));
    std::optional<std::string> failure;
    try {
        // By now the server has accepted the call, so a throw here leaves its edit standing while
        // the stored copy may lag behind. An error the store answers as a status map is returned
        // like a success; the caller has to read the map.
        co_return co_await update(std::move(answer));
    } catch (const std::exception& e) {
        failure = "Error updating product: " + JsonUtil::exceptionText(e);
    }
    throw std::runtime_error(*failure);
}

QCoro::Task<void> ProductController::storeInto(CatalogueLists& lists, DownloadResult& result) {
    // The page goes to the store whole: the local one writes it in one job
    // and one transaction, since a commit per row made a shop's catalogue take
    // many seconds. Each list is freed as it is turned into rows, so the two
    // forms are not held at once.
    CataloguePage page;
    page.products.reserve(lists.product.size());
    for (const ProductModel& product : lists.product)
        page.products.push_back(productRowMap(product));
    lists.product = {};
    page.productLocations.reserve(lists.productLocation.size());
    for (const ProductLocationModel& link : lists.productLocation)
        page.productLocations.push_back(
            Json{{"product_id", link.productId}, {"location_id", link.locationId}});
    lists.productLocation = {};
    page.variations.reserve(lists.variation.size());
    for (const VariationModel& variation : lists.variation)
        page.variations.push_back(variationMap(variation));
    lists.variation = {};
    page.comboVariations.reserve(lists.comboVariation.size());
    for (const ComboVariationModel& combo : lists.comboVariation)
        page.comboVariations.push_back(comboMap(combo));
    lists.comboVariation = {};
    // Empty lists end here without a store call, leaving the counts in `result` as they were.
    if (page.empty())
        co_return;

    const CataloguePageOutcome outcome = co_await store().insertPage(std::move(page));
    // Counts and log lines are taken over before the refusal is rethrown, because the page may
    // have been stored in part. With 40 products stored, 2 links skipped and then a refusal, the
    // caller reports 40 and 2 together with the error.
    result.stored += outcome.productsStored;
    result.skipped += outcome.linksSkipped;
    Log::lines(outcome.lines);
    if (outcome.refusal)
        std::rethrow_exception(outcome.refusal);
}

QCoro::Task<DownloadResult> ProductController::storeCatalogue(CatalogueLists lists) {
    DownloadResult result;
    // Counted before storeInto, which empties the lists as it turns them into rows; afterwards the
    // size would be 0.
    result.fetched = static_cast<long long>(lists.product.size());
    std::optional<std::string> failure;
    try {
        co_await storeInto(lists, result);
    } catch (const std::exception& e) {
        // Ends the exception here: the caller learns of the failure from result.error, beside the
        // counts reached so far.
        failure = JsonUtil::exceptionText(e);
    }
    if (failure) {
        Log::line("❌ Error storing products: " + *failure);
        result.error = std::move(failure);
    }
    co_return result;
}

QCoro::Task<DownloadResult> ProductController::getOnlineProducts(std::optional<long long> productId) {
    DownloadResult result;
    std::optional<std::string> failure;
    try {
        Log::line("📡 Fetching products from API...");
        if (!productId)
            Log::line("📡 Fetching all products (no product id given)");
        CatalogueLists lists = co_await m_service.fetchProducts(productId);
        // Set between the fetch and the storing, so a failed fetch leaves it unset while a failed
        // store still reports how many products came.
        result.fetched = static_cast<long long>(lists.product.size());
        co_await storeInto(lists, result);
        Log::line("✅ Successfully stored " + std::to_string(result.fetched) + " products.");
    } catch (const std::exception& e) {
        failure = JsonUtil::exceptionText(e);
    }
    if (failure) {
        Log::line("❌ Error fetching online products: " + *failure);
        result.error = std::move(failure);
    }
    co_return result;
}

QCoro::Task<CatalogueFetch> ProductController::fetchOnlineProducts() {
    CatalogueFetch fetch;
    try {
        Log::line("📡 Fetching products from API...");
        Log::line("📡 Fetching all products (no product id given)");
        fetch.lists = co_await m_service.fetchProducts(std::nullopt);
        // An answer without a product list gets no success line, yet is returned without an error;
        // the caller tells it by `unlisted`.
        if (!fetch.lists.unlisted)
            Log::line("✅ Successfully fetched " + std::to_string(fetch.lists.product.size()) + " products.");
        co_return fetch;
    } catch (const std::exception& e) {
        fetch.error = JsonUtil::exceptionText(e);
    }
    // Reached only through the catch, since the try returns on success, so `error` holds a value
    // here.
    Log::line("❌ Error fetching online products: " + *fetch.error);
    // Keeps the rule that an error comes with empty lists, even if the throw came after they were
    // assigned, as while building the log line.
    fetch.lists = CatalogueLists();
    co_return fetch;
}

QCoro::Task<std::optional<Json>> ProductController::writeLink(ProductLocationModel link) {
    co_return co_await writeLinkRow(CatalogueLink::ProductLocation, "product location", link.productId,
                                    link.locationId, addProductLocation(link));
}

QCoro::Task<std::optional<Json>> ProductController::writeLink(ComboVariationModel combo) {
    // Both ids are read out before the combo is moved: the arguments of one call have no fixed
    // order of evaluation, so the move could otherwise come before the reads.
    const long long productId = combo.productId;
    const long long variationId = combo.variationId;
    co_return co_await writeLinkRow(CatalogueLink::ComboVariation, "combo variation", productId, variationId,
                                    addComboVariation(std::move(combo)));
}

QCoro::Task<std::optional<Json>> ProductController::writeLinkRow(CatalogueLink kind, const char* what,
                                                                 long long productId, long long otherId,
                                                                 QCoro::Task<Json> adding) {
    // The refusal is kept rather than handled in the catch, because co_await may not stand in a
    // handler and linkHolder has to be awaited to judge it. Exceptions other than SqlError leave
    // at once.
    std::exception_ptr refusal;
    bool keyViolation = false;
    Json answer;
    try {
        answer = co_await std::move(adding);
    } catch (const SqlError& e) {
        refusal = std::current_exception();
        keyViolation = e.isKeyViolation();
    }
    // A database error that is no key violation cannot be a taken id, so it goes to the caller
    // without asking who holds it.
    if (refusal && !keyViolation)
        std::rethrow_exception(refusal);
    if (!refusal && StoreStatus::isSuccess(answer))
        co_return answer;
    // The same pair stored before is a real refusal; only a different pair
    // whose digits run together the same way is skipped. SQL Server words a
    // taken id as any other error, so there only the row holding it tells.
    const std::optional<std::pair<long long, long long>> held =
        co_await store().linkHolder(kind, productId, otherId);
    // Links 1 and 23 and links 12 and 3 both run together to 123. If 12 and 3 is refused while the
    // row holds 1 and 23, the pairs differ and the link is skipped. If the row holds 12 and 3
    // itself, or no row has the id, the refusal stands: thrown again when it came as an exception,
    // returned when it came as a map.
    if (!held || (held->first == productId && held->second == otherId)) {
        if (refusal)
            std::rethrow_exception(refusal);
        co_return answer;
    }
    // The empty answer carries no reason, so this line is what names both pairs.
    Log::line(LinkId::skippedLine(what, productId, otherId, held->first, held->second));
    co_return std::nullopt;
}

QCoro::Task<std::vector<bool>> ProductController::holds(std::vector<CatalogueKey> keys) {
    // Answers keep the order of the keys, one for each. Starting at false settles the links
    // skipped below, which are never asked about.
    std::vector<bool> held(keys.size(), false);
    // Per table, each record's place among the keys and the id it is kept under.
    std::map<CatalogueTable, std::vector<std::pair<size_t, long long>>> asked;
    for (size_t i = 0; i < keys.size(); ++i) {
        const CatalogueKey& key = keys[i];
        const bool link =
            key.table == CatalogueTable::ProductLocations || key.table == CatalogueTable::ComboVariations;
        long long id = key.id;
        if (link) {
            try {
                // Links are looked up by their joined id, other records by their own. The join
                // must match the one the rows were stored under, or stored links would be reported
                // as not held.
                id = LinkId::join(key.id, key.otherId);
            } catch (const LinkIdError&) {
                continue; // no row can hold it
            }
        }
        asked[key.table].emplace_back(i, id);
    }
    // One store call per table, however many keys name it. For product 5, the location link 12 and
    // 3, and product 5 again, the products are asked for 5 once and the links for their joined id.
    for (const auto& [table, records] : asked) {
        // Drops repeated ids from the question; the repeats still get their answers, as each keeps
        // its own index in `records`.
        std::set<long long> ids;
        for (const auto& record : records)
            ids.insert(record.second);
        std::vector<long long> distinct(ids.begin(), ids.end());
        const Rows rows = co_await store().heldRows(table, std::move(distinct));
        // Built from the ids that came back, so neither the order of the rows nor a missing one
        // matters; a row without a readable id counts for nothing.
        std::set<long long> found;
        for (const Json& row : rows)
            if (const std::optional<long long> id = ReadRules::optInt(row, "id"))
                found.insert(*id);
        for (const auto& [index, id] : records)
            held[index] = found.count(id) > 0;
    }
    co_return held;
}
