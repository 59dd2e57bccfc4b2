#include "controller/product_controller.h"

#include "controller/master_data.h"
#include "database/columns/link_id.h"
#include "database/database_helper.h"
#include "database/sql_error.h"
#include "database/stores.h"
#include "helpers/log.h"
#include "model/read_rules.h"

#include <QByteArray>

namespace {

std::string base64(const std::string& text) {
    return QByteArray::fromStdString(text).toBase64().toStdString();
}

Json textOrEmpty(const std::optional<std::string>& value) {
    return value ? *value : std::string();
}

// A link row that may be refused because another pair already holds its
// joined id (product 1 at location 23 and product 12 at location 3 both give 123).
struct LinkWrite {
    const char* table;
    const char* otherColumn;
    const char* what; // for the console: "product location", "combo variation"
    long long productId;
    long long otherId;
    std::function<QCoro::Task<Json>()> write;
};

// The pair stored under the link's id, none when no row holds it.
QCoro::Task<std::optional<std::pair<long long, long long>>> heldBy(const LinkWrite& link) {
    Database* db = co_await DatabaseHelper::instance().database();
    SqlArgs args{LinkId::join(link.productId, link.otherId)};
    std::vector<std::string> columns{"product_id", link.otherColumn};
    const Rows rows = co_await db->query(link.table, std::move(columns), "id = ?", std::move(args));
    if (rows.empty())
        co_return std::nullopt;
    co_return std::make_pair(ReadRules::optInt(rows[0], "product_id").value_or(0),
                             ReadRules::optInt(rows[0], link.otherColumn).value_or(0));
}

// Writes the link; a refusal for a colliding id is logged and counted as
// skipped, every other failure is thrown on.
QCoro::Task<void> writeLink(LinkWrite link, DownloadResult& result) {
    std::optional<SqlError> refusal;
    try {
        QCoro::Task<Json> writing = link.write();
        co_await std::move(writing);
        co_return;
    } catch (const SqlError& e) {
        if (!e.isKeyViolation() || Stores::useSqlServer())
            throw;
        refusal = e;
    }
    const auto held = co_await heldBy(link);
    if (!held || (held->first == link.productId && held->second == link.otherId))
        throw *refusal;
    const std::string id = std::to_string(LinkId::join(link.productId, link.otherId));
    Log::line("⚠️ Skipped " + std::string(link.what) + " of product " + std::to_string(link.productId) +
              " and " + std::to_string(link.otherId) + ": its id " + id + " is held by product " +
              std::to_string(held->first) + " and " + std::to_string(held->second));
    ++result.skipped;
}

// A stored row's id joins the two ids; its own columns say which they are.
ProductLocationModel storedLink(const Json& row) {
    return ProductLocationModel{ProductLocationModel::_parseInt(row.value("product_id", Json())),
                                ProductLocationModel::_parseInt(row.value("location_id", Json()))};
}

} // namespace

Json ProductController::productRowMap(const ProductModel& p) {
    Json map = Json::object();
    map["id"] = p.id;
    map["name"] = p.name;
    map["business_id"] = p.businessId;
    map["type"] = p.type;
    map["secondary_unit_id"] = JsonUtil::orNull(p.secondaryUnitId);
    map["enable_stock"] = p.enableStock ? 1 : 0;
    map["alert_quantity"] = p.alertQuantity;
    map["sku"] = p.sku;
    map["barcode_type"] = p.barcodeType;
    map["expiry_period"] = p.expiryPeriod;
    map["expiry_period_type"] = JsonUtil::orNull(p.expiryPeriodType);
    map["enable_sr_no"] = p.enableSrNo ? 1 : 0;
    map["weight"] = p.weight ? Json(*p.weight) : Json("NULL");
    map["product_custom_field1"] = p.productCustomField1 ? base64(*p.productCustomField1) : std::string();
    map["product_custom_field2"] = textOrEmpty(p.productCustomField2);
    map["product_custom_field3"] = textOrEmpty(p.productCustomField3);
    map["product_custom_field4"] = textOrEmpty(p.productCustomField4);
    map["product_custom_field5"] = textOrEmpty(p.productCustomField5);
    map["image"] = JsonUtil::orNull(p.image);
    map["product_description"] = textOrEmpty(p.productDescription);
    map["kitchen_id"] = JsonUtil::orNull(p.kitchenId);
    map["created_by"] = p.createdBy;
    map["preparation_time_in_minutes"] = p.preparationTimeInMinutes.value_or(0);
    map["warranty_id"] = p.warrantyId.value_or(0);
    map["is_inactive"] = p.isInactive ? 1 : 0;
    map["not_for_selling"] = p.notForSelling ? 1 : 0;
    map["image_url"] = p.imageUrl;
    map["brand_id"] = p.brandId;
    map["unit_id"] = p.unitId;
    map["category_id"] = p.categoryId;
    return map;
}

Json ProductController::variationMap(const VariationModel& v) {
    Json map = Json::object();
    map["product_id"] = v.productId;
    map["template_name"] = v.templateName;
    map["variation_id"] = v.variationId;
    map["variation_name"] = v.variationName;
    map["sub_sku"] = v.subSku;
    map["dpp_inc_tax"] = v.dppIncTax;
    map["sp_inc_tax"] = v.spIncTax;
    map["created_at"] = v.createdAt;
    map["updated_at"] = v.updatedAt;
    return map;
}

Json ProductController::comboMap(const ComboVariationModel& c) {
    Json map = Json::object();
    map["variation_id"] = c.variationId;
    map["quantity"] = c.quantity;
    map["unit_id"] = c.unitId;
    map["product_id"] = c.productId;
    return map;
}

QCoro::Task<std::vector<ProductModel>> ProductController::getProducts(std::optional<long long> limit,
                                                                      std::optional<long long> productId) {
    if (Stores::useSqlServer()) {
        const std::string text = co_await m_productMssql.getProducts(productId, limit);
        co_return MasterData::fromText(text, &ProductModel::fromJsonLocal);
    }
    const Rows rows = co_await m_productSqlite.getProducts(productId, limit);
    co_return MasterData::fromRows(rows, &ProductModel::fromJsonLocal);
}

QCoro::Task<std::vector<VariationModel>>
ProductController::getVariations(std::optional<long long> productId, std::optional<std::string> subSku,
                                 std::optional<long long> variationId) {
    if (!productId && !subSku && !variationId)
        co_return std::vector<VariationModel>();
    // The stores test the product id first; only one filter is handed on,
    // the variation id before the product id before the sub-SKU.
    if (variationId) {
        productId.reset();
        subSku.reset();
    } else if (productId) {
        subSku.reset();
    }
    if (Stores::useSqlServer()) {
        const std::string text = co_await m_variationMssql.getVariations(productId, variationId, subSku);
        co_return MasterData::fromText(text, &VariationModel::fromJsonForLocal);
    }
    const Rows rows = co_await m_variationSqlite.getVariations(productId, variationId, subSku);
    co_return MasterData::fromRows(rows, &VariationModel::fromJsonForLocal);
}

QCoro::Task<std::vector<ProductModel>> ProductController::searchProducts(std::optional<long long> brandId,
                                                                         std::optional<long long> categoryId,
                                                                         std::string query) {
    if (Stores::useSqlServer()) {
        const std::string text =
            co_await m_productMssql.searchProducts(brandId, categoryId, std::move(query));
        co_return MasterData::fromText(text, &ProductModel::fromJsonLocal);
    }
    const Rows rows = co_await m_productSqlite.searchProducts(brandId, categoryId, std::move(query));
    co_return MasterData::fromRows(rows, &ProductModel::fromJsonLocal);
}

QCoro::Task<std::vector<ComboVariationModel>> ProductController::getComboVariations() {
    if (Stores::useSqlServer()) {
        const std::string text = co_await m_comboVariationMssql.getComboVariations();
        co_return MasterData::fromText(text, &ComboVariationModel::fromJson);
    }
    const Rows rows = co_await m_comboVariationSqlite.getComboVariations();
    co_return MasterData::fromRows(rows, &ComboVariationModel::fromJson);
}

QCoro::Task<std::vector<ProductLocationModel>> ProductController::getProductLocations() {
    Json rows;
    if (Stores::useSqlServer()) {
        const std::string text = co_await m_productLocationMssql.getProductLocations();
        rows = MasterData::parseList(text);
    } else {
        rows = co_await m_productLocationSqlite.getProductLocations();
    }
    co_return MasterData::fromRows(rows, &storedLink);
}

QCoro::Task<std::optional<ProductWithVariation>>
ProductController::getProductAndVariationByVariationId(long long variationId) {
    const std::vector<VariationModel> variations =
        co_await getVariations(std::nullopt, std::nullopt, variationId);
    if (variations.empty())
        co_return std::nullopt;
    const std::vector<ProductModel> products =
        co_await getProducts(std::nullopt, variations.front().productId);
    if (products.empty())
        co_return std::nullopt;
    co_return ProductWithVariation{products.front(), variations.front()};
}

QCoro::Task<Json> ProductController::addProduct(ProductModel product) {
    Json row = productRowMap(product);
    if (Stores::useSqlServer())
        co_return co_await m_productMssql.insertProduct(std::move(row));
    const long long rowId = co_await m_productSqlite.insertProduct(std::move(row));
    co_return MasterData::statusFromRowId(rowId, "Product inserted successfully",
                                          "❌ Failed to insert product");
}

QCoro::Task<Json> ProductController::addVariation(VariationModel variation) {
    Json map = variationMap(variation);
    if (Stores::useSqlServer())
        co_return co_await m_variationMssql.insertVariation(std::move(map));
    const long long rowId = co_await m_variationSqlite.insertVariation(std::move(map));
    co_return MasterData::statusFromRowId(rowId, "Variation inserted successfully",
                                          "❌ Failed to insert variation");
}

QCoro::Task<Json> ProductController::addComboVariation(ComboVariationModel combo) {
    Json map = comboMap(combo);
    if (Stores::useSqlServer())
        co_return co_await m_comboVariationMssql.insertComboVariation(std::move(map));
    const long long rowId = co_await m_comboVariationSqlite.insertComboVariation(std::move(map));
    co_return MasterData::statusFromRowId(rowId, "Combo variation inserted successfully",
                                          "❌ Failed to insert combo variation");
}

QCoro::Task<Json> ProductController::addProductLocation(ProductLocationModel link) {
    if (Stores::useSqlServer())
        co_return co_await m_productLocationMssql.insertProductLocation(link.productId, link.locationId);
    const long long rowId =
        co_await m_productLocationSqlite.insertProductLocation(link.productId, link.locationId);
    co_return MasterData::statusFromRowId(rowId, "Product location inserted successfully",
                                          "❌ Failed to insert product location");
}

QCoro::Task<bool> ProductController::updateKitchenId(long long productId, long long kitchenId) {
    if (Stores::useSqlServer())
        co_return co_await m_productMssql.updateKitchen(productId, kitchenId);
    co_return co_await m_productSqlite.updateKitchen(productId, kitchenId);
}

QCoro::Task<Json> ProductController::update(Json productUpdate) {
    if (Stores::useSqlServer())
        co_return co_await m_productMssql.updateProduct(std::move(productUpdate));
    co_return co_await m_productSqlite.updateProduct(std::move(productUpdate));
}

QCoro::Task<void> ProductController::storeInto(CatalogueLists& lists, DownloadResult& result) {
    for (ProductModel& product : lists.product) {
        const Json status = co_await addProduct(std::move(product));
        if (MasterData::isSuccess(status))
            ++result.stored;
    }
    for (const ProductLocationModel& link : lists.productLocation) {
        LinkWrite write{"product_locations", "location_id",
                        "product location",  link.productId,
                        link.locationId,     [this, link] { return addProductLocation(link); }};
        co_await writeLink(std::move(write), result);
    }
    for (VariationModel& variation : lists.variation)
        co_await addVariation(std::move(variation));
    for (const ComboVariationModel& combo : lists.comboVariation) {
        LinkWrite write{"combo_variations", "variation_id",
                        "combo variation",  combo.productId,
                        combo.variationId,  [this, combo] { return addComboVariation(combo); }};
        co_await writeLink(std::move(write), result);
    }
}

QCoro::Task<DownloadResult> ProductController::storeCatalogue(CatalogueLists lists) {
    DownloadResult result;
    result.fetched = static_cast<long long>(lists.product.size());
    std::optional<std::string> failure;
    try {
        co_await storeInto(lists, result);
    } catch (const std::exception& e) {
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

QCoro::Task<CatalogueLists> ProductController::fetchOnlineProducts() {
    std::optional<std::string> failure;
    try {
        Log::line("📡 Fetching products from API...");
        Log::line("📡 Fetching all products (no product id given)");
        CatalogueLists lists = co_await m_service.fetchProducts(std::nullopt);
        Log::line("✅ Successfully fetched " + std::to_string(lists.product.size()) + " products.");
        co_return lists;
    } catch (const std::exception& e) {
        failure = JsonUtil::exceptionText(e);
    }
    Log::line("❌ Error fetching online products: " + *failure);
    co_return CatalogueLists();
}
