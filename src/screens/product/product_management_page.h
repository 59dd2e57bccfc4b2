#pragma once

#include "model/product_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class PagedTable;
class ProductManagementPageState;
class QLineEdit;
struct ProductEditValues;

// The back office's product list: search, paged table with edit and delete
// per row, and "+" for the product form. Object names: "Search products",
// the table's "Edit <id>" and "Delete <id>" buttons, "AddProduct"; the edit
// dialog "EditProductDialog" with "Product Name", "SKU", "Purchase Price ($)",
// "Profit Margin (%)", "Selling Price ($)", "Cancel", "Save Product"; the
// delete question "DeleteProductDialog" with "Cancel" and "Delete".
class ProductManagementPage : public QWidget {
    Q_OBJECT
public:
    explicit ProductManagementPage(QWidget* parent = nullptr);

    ProductManagementPageState* state() const { return m_state; }
    PagedTable* pagedTable() const { return m_paged; }

    static void registerRoute();

private:
    void showRows();
    QCoro::Task<void> openEditDialog(ProductModel product);
    void showEditDialog(const ProductEditValues& values);
    void askDelete(const ProductModel& product);

    ProductManagementPageState* m_state;
    QLineEdit* m_search;
    PagedTable* m_paged;
};
