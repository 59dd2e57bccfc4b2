#pragma once

#include "sale/order_edit.h"

#include <QLabel>
#include <QWidget>

// Stand-ins for parts of the sales screen that come later: the add-product
// form. Each is replaced whole by its real widget.

// The add-product form, opened with the search text as the new SKU.
class AddProductModalWidget : public QLabel {
    Q_OBJECT
public:
    explicit AddProductModalWidget(const QString& initialSku, QWidget* parent = nullptr);
    const QString& initialSku() const { return m_sku; }

private:
    QString m_sku;
};
