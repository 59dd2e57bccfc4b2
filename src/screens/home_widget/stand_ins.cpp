/*
 * Shows the SKU it was opened with as plain text, so markup in it stays literal.
 */
#include "screens/home_widget/stand_ins.h"

AddProductModalWidget::AddProductModalWidget(const QString& initialSku, QWidget* parent)
    : QLabel(parent), m_sku(initialSku) {
    setObjectName("AddProductModalWidget");
    setTextFormat(Qt::PlainText);
    setText(QStringLiteral("SKU: ") + initialSku);
}
