#pragma once

#include "model/product_model.h"
#include "state/paging/paged_rows_state.h"
#include "state/product/edit_dialog/product_edit_values.h"

#include <QPointer>

#include <optional>
#include <string>
#include <vector>

// The back office's product list: server pages searched by name and SKU,
// the edit dialog's values and save, deleting, and the product form.
class ProductManagementPageState : public PagedRowsState<ProductModel> {
    Q_OBJECT
public:
    // How long the search text must stand before its page loads.
    static constexpr int searchWaitMs = 500;

    explicit ProductManagementPageState(ShellEvents* shell = nullptr, QObject* parent = nullptr);

    const std::string& searchText() const { return m_searchText; }
    std::vector<long long> strip() const override;

    // Every change of the search field: the page loads once the text has
    // stood for the search wait.
    void _onSearchChanged(const std::string& text);

    // The edit dialog's values from the product's first stored variation;
    // none when it has none (the dialog does not open).
    QCoro::Task<std::optional<ProductEditValues>> _editProduct(ProductModel product);
    // Saves the dialog's values; true when the dialog may close. Values
    // whose refusal() names a reason are not sent: it shows, the dialog stays.
    QCoro::Task<bool> saveEdit(ProductEditValues values);
    // Deletes the confirmed product on the server, then reloads.
    QCoro::Task<void> _deleteProduct(ProductModel product);
    // Opens the product form; its route's end reloads the page.
    void _addProduct();

protected:
    QCoro::Task<PageAnswer> fetchPage(long long page, long long size) override;

private:
    std::string m_searchText;
};
