/*
 * Puts the product form under the top bar as a routed screen. The constructor creates the state,
 * hands it to the form and only then asks for the dropdown options.
 */
#include "screens/product/add_product_widget.h"

#include "screens/app_navigator.h"
#include "screens/home_widget/top_bar_widget.h"
#include "screens/product/product_form.h"
#include "state/product/add_product_widget_state.h"
#include "shell/route_names.h"

#include <QScrollArea>
#include <QVBoxLayout>

AddProductWidget::AddProductWidget(QWidget* parent)
    : QWidget(parent),
      m_state(new AddProductWidgetState(AddProductWidgetState::Host::screen, {}, nullptr, this)) {
    setObjectName("AddProductWidget");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new TopBarWidget(this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    m_form = new ProductForm(m_state, scroll);
    scroll->setWidget(m_form);
    column->addWidget(scroll, 1);
    // Comes last: the form connects to the state's signals in its constructor, so options that
    // arrive during this call still reach it.
    m_state->_fetchDropdownOptions();
}

void AddProductWidget::registerRoute() {
    AppNavigator::registerRoute(RouteNames::addProductWidget,
                                [](const Json&) -> QWidget* { return new AddProductWidget(); });
}
