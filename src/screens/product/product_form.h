#pragma once

#include "state/product/add_product_widget_state.h"

#include <QWidget>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class IconButtonWidget;

// The product form both hosts show: text fields, choices, the price block
// and "Save Product", all over one AddProductWidgetState. Object names: the
// fields by their label (trimmed), each check's message "<label> error".
class ProductForm : public QWidget {
    Q_OBJECT
public:
    explicit ProductForm(AddProductWidgetState* state, QWidget* parent = nullptr);

    AddProductWidgetState* state() const { return m_state; }
    // Runs what "Save Product" runs.
    void pressSave();
    // "Product Name *", where typing into a new form begins.
    QLineEdit* nameField() const { return m_name; }

private:
    QComboBox* addChoice(QWidget* host, const QString& label, QLabel** error);
    void fillChoices();
    void showLocations();
    void showPrices();
    void showErrors();
    void showProductType();

    AddProductWidgetState* m_state;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_sku = nullptr;
    QComboBox* m_brand = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_unit = nullptr;
    QComboBox* m_type = nullptr;
    QToolButton* m_locations = nullptr;
    QMenu* m_locationMenu = nullptr;
    QWidget* m_prices = nullptr;
    QLineEdit* m_purchase = nullptr;
    QLineEdit* m_margin = nullptr;
    QLineEdit* m_selling = nullptr;
    QLabel* m_nameError = nullptr;
    QLabel* m_unitError = nullptr;
    QLabel* m_typeError = nullptr;
    QLabel* m_purchaseError = nullptr;
    QLabel* m_marginError = nullptr;
    QLabel* m_sellingError = nullptr;
    IconButtonWidget* m_save = nullptr;
};
