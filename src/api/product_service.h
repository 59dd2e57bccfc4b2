#pragma once

#include "helpers/json.h"
#include "model/combo_variation_model.h"
#include "model/paginated_response.h"
#include "model/product_location_model.h"
#include "model/product_model.h"
#include "model/variation_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The catalogue as the back office gives it, split into the four record lists
// the stores keep. Each list keeps the server's order: the entries of the
// first product before those of the second.
struct CatalogueLists {
    std::vector<ProductModel> product;
    std::vector<ProductLocationModel> productLocation;
    std::vector<VariationModel> variation;
    std::vector<ComboVariationModel> comboVariation;
    // Set when the answer held no product list ("data" missing or not a
    // list; an empty list is an empty catalogue): the answer's "message" or
    // "error" text, empty when it has neither.
    std::optional<std::string> unlisted;
};

// The back office's products: the catalogue download, the back office's
// paged list and quick search, and creating and editing products on the
// server. Search texts go out percent-encoded as URI components.
class ProductService {
public:
    // The whole catalogue, or the one product. Throws "Error fetching
    // products: " + the cause.
    QCoro::Task<CatalogueLists> fetchProducts(std::optional<long long> productId = std::nullopt);

    // One page of single products, by name and SKU when the search text is
    // not empty (a page size of -1 asks for all). Throws "Failed to load
    // products: " + status; other errors pass through.
    QCoro::Task<PaginatedResponse<ProductModel>> fetchProductsWithDataTable(int page, int pageSize,
                                                                            std::string search);

    // At most five products matching the search text, as the server answers
    // them. Throws "❌ Failed to load products: " + status.
    QCoro::Task<Json> fetchProductsRaw(std::string search);

    // Creates the product; the server's answer (its "product_id" names the
    // new product). Throws "Error adding product: " + the cause.
    QCoro::Task<Json> addProduct(Json product);

    // Edits the product on the server; the product update map of its answer
    // (productUpdateMap), for the stored copy. Throws "Error updating
    // product: " + the cause.
    QCoro::Task<Json> editProduct(long long productId, Json product);

    // Deletes the product on the server; the stored copy stays. Throws
    // "Failed to delete product: " + status; other errors pass through.
    QCoro::Task<void> deleteProduct(long long productId);

    // The catalogue lists of one product-list answer (an object).
    static CatalogueLists splitCatalogue(Json& answer);
    // The same from the answer's text, read one product at a time. Throws
    // what decoding the whole answer would.
    static CatalogueLists readCatalogue(std::string_view text);
    // The product update map of a successful edit's answer.
    static Json productUpdateMap(const Json& answer);

private:
    // Adds one element of the answer's "data" list to the lists.
    static void splitProduct(Json& element, CatalogueLists& lists);
};
