/*
 * Feeds the paged product list from the server and runs the actions on its rows. The search text
 * is shared state: the search field sets it, and fetchPage() sends whatever it holds when a page
 * is asked for. Saving, deleting and closing the product form end in a reload, so the rows come
 * from the server again and are not patched here.
 */
#include "state/product/product_management_page_state.h"

#include "api/product_service.h"
#include "controller/product_controller.h"
#include "helpers/timers.h"
#include "model/read_rules.h"
#include "state/paging/page_strip.h"
#include "shell/route_names.h"
#include "shell/shell_events.h"

ProductManagementPageState::ProductManagementPageState(ShellEvents* shell, QObject* parent)
    : PagedRowsState("Error loading products: ", shell, parent) {}

std::vector<long long> ProductManagementPageState::strip() const {
    return PageStrip::around(currentPage(), pageCount());
}

QCoro::Task<PagedListState::PageAnswer> ProductManagementPageState::fetchPage(long long page,
                                                                              long long size) {
    ProductService service;
    auto result = co_await service.fetchProductsWithDataTable(static_cast<int>(page), static_cast<int>(size),
                                                              m_searchText);
    co_return answerWith(std::move(result));
}

void ProductManagementPageState::_onSearchChanged(const std::string& text) {
    m_searchText = text;
    // Each change starts its own timer, and one whose text is no longer current does nothing. With
    // "ab" typed and "abc" 200 ms later, the timer at 500 ms returns and the one at 700 ms loads.
    Timers::singleShot(searchWaitMs, this, [this, text] {
        if (m_searchText != text)
            return;
        // The new text may match fewer pages than the one before, so the list starts again at the
        // first.
        setCurrentPage(1);
        load();
    });
}

QCoro::Task<std::optional<ProductEditValues>> ProductManagementPageState::_editProduct(ProductModel product) {
    ProductController controller;
    const std::vector<VariationModel> variations = co_await controller.getVariations(product.id);
    if (variations.empty())
        co_return std::nullopt;
    const VariationModel& variation = variations.front();
    ProductEditValues values;
    values.productId = product.id;
    values.name = product.name;
    values.sku = variation.subSku;
    values.purchasePrice = variation.dppIncTax;
    values.sellingPrice = variation.spIncTax;
    // The margin is worked out from the two prices just copied, so the dialog opens with three
    // texts that agree.
    values.margin = ProductEditValues::profitMargin(ReadRules::decimalNumber(values.purchasePrice),
                                                    ReadRules::decimalNumber(values.sellingPrice));
    co_return values;
}

QCoro::Task<bool> ProductManagementPageState::saveEdit(ProductEditValues values) {
    QPointer<ProductManagementPageState> self(this);
    // Taken before the first wait, because shell() needs this object and it may be gone when the
    // server answers.
    ShellEvents& events = shell();
    if (const std::optional<std::string> refusal = values.refusal()) {
        events.showMessage(*refusal, MessageKind::error);
        co_return false;
    }
    std::optional<std::string> failure;
    try {
        ProductController controller;
        co_await controller.editProduct(values.productId, values.body());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        events.showMessage("Failed to update: " + *failure, MessageKind::error);
        co_return false;
    }
    events.showMessage("Product updated successfully!", MessageKind::success);
    if (self)
        self->load();
    co_return true;
}

QCoro::Task<void> ProductManagementPageState::_deleteProduct(ProductModel product) {
    QPointer<ProductManagementPageState> self(this);
    ShellEvents& events = shell();
    setLoading(true);
    std::optional<std::string> failure;
    try {
        ProductService service;
        co_await service.deleteProduct(product.id);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        events.showMessage("Error deleting product: " + *failure, MessageKind::error);
        // No reload follows a failed delete, so the loading mark set above has to be taken back
        // here.
        if (self)
            self->setLoading(false);
        co_return;
    }
    events.showMessage("Product deleted successfully", MessageKind::success);
    if (self)
        co_await self->load();
}

void ProductManagementPageState::_addProduct() {
    QPointer<ProductManagementPageState> self(this);
    // The form can outlive this page, so the callback checks that the page still exists.
    shell().goTo(Route{RouteNames::addProductWidget, Json(), {}}, [self] {
        if (self)
            self->load();
    });
}
