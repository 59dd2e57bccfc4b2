#pragma once

#include <QWidget>

class AddProductWidgetState;
class ProductForm;

// The product form inside the sales screen's "Add Product" dialog, its SKU
// starting as the search text that found nothing. After a save it closes
// the dialog, back to the sale on the screen beneath.
class AddProductModalWidget : public QWidget {
    Q_OBJECT
public:
    explicit AddProductModalWidget(const QString& initialSku, QWidget* parent = nullptr);

    const QString& initialSku() const { return m_sku; }
    AddProductWidgetState* state() const { return m_state; }
    ProductForm* form() const { return m_form; }

private:
    QString m_sku;
    AddProductWidgetState* m_state;
    ProductForm* m_form;
};
