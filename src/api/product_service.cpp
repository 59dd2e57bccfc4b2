/*
 * Sends the product requests and turns the answers into records or JSON. Each request method fills
 * a BackOfficeRequest, awaits BackOfficeCall::run with a callback that writes into a local of the
 * coroutine, and returns that local. A catalogue goes through readCatalogue, which streams the
 * products one by one into splitProduct, or decodes the whole text for splitCatalogue when
 * streaming reports false.
 */
#include "api/product_service.h"

#include "api/back_office_call.h"
#include "api/network_utils.h"
#include "api/query_string.h"
#include "helpers/log.h"
#include "helpers/outside_json.h"
#include "model/read_rules.h"

#include <charconv>
#include <stdexcept>

namespace {

const std::string productPath = "/public/connector/api/product";

// Also false when the Json is not an object at all, since find then gives end(). Callers rely on
// this to index the key right after a true result.
bool isList(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_array();
}

// The name and SKU search of the back office's list and quick search.
void addSearch(QueryString& query, const std::string& search) {
    // The same text goes out under both names; an empty search adds neither.
    if (!search.empty())
        query.add("name", search).add("sku", search);
}

// A price or percentage of the edit answer: its text form read as a number,
// 0 when absent or not a number.
double numberOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end())
        return 0;
    if (it->is_number())
        return it->get<double>();
    if (!it->is_string())
        return 0;
    const std::string& text = it->get_ref<const std::string&>();
    double value = 0;
    // The whole text has to be a number, read with a decimal point whatever the locale. "12.50"
    // gives 12.5, while "12.50 USD", "1,250.00" and an empty text give 0.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

// A value of another kind counts as missing: a SKU sent as the number 123 gives an empty text, not
// "123".
std::string textOrEmpty(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

// Uses up the answer: splitProduct writes ids into the elements, and each one is then replaced by
// null. The caller must not read the "data" list afterwards.
CatalogueLists ProductService::splitCatalogue(Json& answer) {
    CatalogueLists lists;
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_array()) {
        Log::line("\u26A0\uFE0F API response does not contain a valid 'data' list.");
        // The "error" text is looked at only when "message" is missing, empty or not text. Setting
        // the optional, even to an empty text, is what tells this case from an empty catalogue.
        lists.unlisted = textOrEmpty(answer, "message");
        if (lists.unlisted->empty())
            lists.unlisted = textOrEmpty(answer, "error");
        return lists;
    }
    lists.product.reserve(data->size());
    for (Json& element : *data) {
        splitProduct(element, lists);
        element = Json(); // what is built no longer needs its source
    }
    return lists;
}

CatalogueLists ProductService::readCatalogue(std::string_view text) {
    // A shop's whole catalogue is tens of megabytes of text: each product is
    // split into its rows as soon as it is read, never the whole answer held
    // as one tree beside them.
    CatalogueLists lists;
    const std::function<void(Json&)> split = [&lists](Json& element) { splitProduct(element, lists); };
    // When this gives false, the text is decoded again as a whole. That either throws the
    // decoder's error or gives an object, and splitCatalogue starts from fresh lists, so nothing
    // collected here is counted twice.
    if (JsonUtil::streamOutsideList(text, "data", split))
        return lists;
    Json answer = NetworkUtils::decodeObject(std::string(text));
    return splitCatalogue(answer);
}

// Splits one product into rows of the four lists. The element is not const because the product's
// id is written into its nested entries before their rows are built.
void ProductService::splitProduct(Json& element, CatalogueLists& lists) {
    if (!element.is_object())
        throw JsonKindError(std::string("a product is ") + element.type_name() + ", not an object");
    // A missing id and a null id both end up as null here. Such a product gets no row of its own,
    // but its locations, variations and combos are still gone through, with null as their product
    // id.
    const Json id = element.value("id", Json());
    if (!id.is_null())
        lists.product.push_back(ProductModel::fromJson(element));
    if (isList(element, "product_locations"))
        for (Json& entry : element["product_locations"]) {
            // The enclosing product's id replaces whatever the entry carried, and must be in place
            // before fromJson reads it.
            entry["product_id"] = id;
            lists.productLocation.push_back(ProductLocationModel::fromJson(entry));
        }
    if (!isList(element, "product_variations"))
        return;
    Json& groups = element["product_variations"];
    for (const Json& group : groups) {
        if (group.is_null() || !isList(group, "variations"))
            continue;
        // The group's name is passed to every variation built from it, as the variation's own JSON
        // is handed over without its group.
        const std::optional<std::string> templateName = ReadRules::optString(group, "name");
        if (!templateName)
            continue; // a group without a name gives no variations; its combos still count
        for (const Json& variation : group["variations"])
            if (!variation.is_null())
                lists.variation.push_back(VariationModel::fromJson(variation, *templateName));
    }
    // The second pass over the same groups leaves out the name check, so the combos of an unnamed
    // group are kept. Merging it into the first loop would lose them at that loop's continue.
    for (Json& group : groups) {
        if (group.is_null() || !isList(group, "variations"))
            continue;
        for (Json& variation : group["variations"]) {
            if (variation.is_null() || !isList(variation, "combo_variations"))
                continue;
            for (Json& combo : variation["combo_variations"]) {
                if (combo.is_null())
                    continue;
                // This is the id of the product that contains the combo, and it overwrites a
                // "product_id" already present in the entry.
                combo["product_id"] = id;
                lists.comboVariation.push_back(ComboVariationModel::fromJson(combo));
            }
        }
    }
}

QCoro::Task<CatalogueLists> ProductService::fetchProducts(std::optional<long long> productId) {
    BackOfficeRequest request;
    // Product 7 gives "/public/connector/api/product/7?per_page=-1"; without an id the "/7" is
    // left out. Both forms are read by the same callback, so a single product also has to arrive
    // in a "data" list to be split.
    request.path =
        (productId ? productPath + "/" + std::to_string(*productId) : productPath) + "?per_page=-1";
    request.requestLine = "📡 Fetching products from API: ";
    request.innerPrefix = "Failed to fetch products: ";
    request.outerPrefix = "Error fetching products: ";
    CatalogueLists lists;
    std::function<void(const HttpResponse&)> read = [&lists](const HttpResponse& response) {
        lists = readCatalogue(response.body);
    };
    co_await BackOfficeCall::run(std::move(request), std::move(read));
    co_return lists;
}

QCoro::Task<PaginatedResponse<ProductModel>>
ProductService::fetchProductsWithDataTable(int page, int pageSize, std::string search) {
    QueryString query;
    // Page 2 of 25 with the search "tea" gives
    // "page=2&per_page=25&variable_type=single&name=tea&sku=tea".
    query.add("page", page).add("per_page", pageSize).add("variable_type", "single");
    addSearch(query, search);
    BackOfficeRequest request;
    request.path = query.after(productPath);
    request.innerPrefix = "Failed to load products: ";
    PaginatedResponse<ProductModel> result;
    std::function<void(const HttpResponse&)> read = [&result](const HttpResponse& response) {
        result = PaginatedResponse<ProductModel>::fromJson(BackOfficeCall::decodeObject(response),
                                                           &ProductModel::fromJson);
    };
    co_await BackOfficeCall::run(std::move(request), std::move(read));
    co_return result;
}

QCoro::Task<Json> ProductService::fetchProductsRaw(std::string search) {
    QueryString query;
    // Unlike the paged list, this search sends no "variable_type", so it does not ask for single
    // products only. The decoded answer is returned whole, without building ProductModel records.
    query.add("per_page", 5);
    addSearch(query, search);
    BackOfficeRequest request;
    request.path = query.after(productPath);
    request.innerPrefix = "❌ Failed to load products: ";
    Json result;
    std::function<void(const HttpResponse&)> read = [&result](const HttpResponse& response) {
        result = BackOfficeCall::decodeObject(response);
    };
    co_await BackOfficeCall::run(std::move(request), std::move(read));
    co_return result;
}

QCoro::Task<Json> ProductService::addProduct(Json product) {
    BackOfficeRequest request;
    request.method = HttpClient::Method::Post;
    request.path = productPath;
    request.body = std::move(product);
    // A creation may be answered with 201 as well as 200, so both are listed as success.
    request.accepted = {200, 201};
    request.requestLine = "📡 Sending POST request to add product: ";
    request.innerPrefix = "Failed to add product: ";
    request.outerPrefix = "Error adding product: ";
    Json result;
    std::function<void(const HttpResponse&)> read = [&result](const HttpResponse& response) {
        result = BackOfficeCall::decodeObject(response);
        Log::line("✅ Product added successfully: " + result.dump());
    };
    co_await BackOfficeCall::run(std::move(request), std::move(read));
    co_return result;
}

Json ProductService::productUpdateMap(const Json& answer) {
    // Lookups that fail (no data, no variation) are errors of the edit.
    const Json& product = answer.at("data").at(0);
    // Only the first variation of the first group supplies the prices. Each at() throws when its
    // key or index is missing, so an empty list at any level ends in an exception instead of a map
    // of zeros.
    const Json& variation = product.at("product_variations").at(0).at("variations").at(0);
    Json map = Json::object();
    // The id is required and keeps its JSON type. The fields after it fall back to an empty text
    // or 0, so a "default_sell_price" of "10.50" gives 10.5 and a missing one gives 0.
    map["id"] = product.at("id");
    map["name"] = textOrEmpty(product, "name");
    map["sku"] = textOrEmpty(product, "sku");
    map["single_dpp"] = numberOf(variation, "default_purchase_price");
    map["profit_percent"] = numberOf(variation, "profit_percent");
    map["single_dsp"] = numberOf(variation, "default_sell_price");
    map["submit_type"] = "submit";
    return map;
}

QCoro::Task<Json> ProductService::editProduct(long long productId, Json product) {
    const std::string outer = "Error updating product: ";
    BackOfficeRequest request;
    request.method = HttpClient::Method::Put;
    request.path = productPath + "/" + std::to_string(productId);
    request.body = std::move(product);
    request.requestLine = "📡 Sending PUT request to update product: ";
    request.innerPrefix = "Failed to update product: ";
    request.outerPrefix = outer;
    Json update;
    std::function<void(const HttpResponse&)> read = [&update](const HttpResponse& response) {
        const Json answer = BackOfficeCall::decodeObject(response);
        Log::line("✅ Product updated successfully: " + answer.dump());
        // Built after the log line, so the success text appears even when a lookup in the answer
        // then throws.
        update = productUpdateMap(answer);
    };
    co_await BackOfficeCall::run(std::move(request), std::move(read));
    co_return update;
}

QCoro::Task<void> ProductService::deleteProduct(long long productId) {
    BackOfficeRequest request;
    request.method = HttpClient::Method::Delete;
    request.path = productPath + "/" + std::to_string(productId);
    request.innerPrefix = "Failed to delete product: ";
    // The answer's body says nothing the list needs.
    std::function<void(const HttpResponse&)> read = [](const HttpResponse&) {};
    co_await BackOfficeCall::run(std::move(request), std::move(read));
}
