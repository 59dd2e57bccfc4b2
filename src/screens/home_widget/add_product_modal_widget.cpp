/*
 * Puts the product form in a scroll area and ties its state to whatever dialog surrounds it. The
 * state is built first because the form is made from it, and the dropdown fetch starts last, once
 * the form and the closing connection exist.
 */
#include "screens/home_widget/add_product_modal_widget.h"

#include "screens/product/product_form.h"
#include "state/product/add_product_widget_state.h"

#include <QDialog>
#include <QScrollArea>
#include <QVBoxLayout>

AddProductModalWidget::AddProductModalWidget(const QString& initialSku, QWidget* parent)
    : QWidget(parent), m_sku(initialSku),
      m_state(new AddProductWidgetState(AddProductWidgetState::Host::dialog, initialSku.toStdString(),
                                        nullptr, this)) {
    setObjectName("AddProductModalWidget");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    m_form = new ProductForm(m_state, scroll);
    scroll->setWidget(m_form);
    column->addWidget(scroll);
    // The nearest QDialog is looked up when the save finishes, so the widget may sit at any depth
    // inside it; without one, nothing closes.
    connect(m_state, &AddProductWidgetState::finished, this, [this] {
        for (QWidget* up = parentWidget(); up; up = up->parentWidget())
            if (auto* dialog = qobject_cast<QDialog*>(up)) {
                dialog->accept();
                return;
            }
    });
    m_state->_fetchDropdownOptions();
}
