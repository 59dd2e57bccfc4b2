#include "screens/home_widget/home_screen.h"

#include "screens/app_navigator.h"
#include "screens/home_widget/filter_widget.h"
#include "screens/home_widget/payment_setup_widget.h"
#include "screens/home_widget/product_list_widget.h"
#include "screens/home_widget/product_show_widget.h"
#include "screens/home_widget/top_bar_widget.h"
#include "state/home_widget/home_screen_state.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

HomeScreen::HomeScreen(std::optional<Json> orderEditMap, QWidget* parent)
    : HomeScreen(std::move(orderEditMap), SalesReads::controllers(), parent) {}

HomeScreen::HomeScreen(std::optional<Json> orderEditMap, std::shared_ptr<SalesReads> reads, QWidget* parent)
    : QWidget(parent), m_orderEditMap(orderEditMap),
      m_state(new HomeScreenState(std::move(orderEditMap), this)) {
    setObjectName("HomeScreen");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TopBarWidget(this));
    auto* panes = new QHBoxLayout();
    m_products = new ProductListWidget(m_state->session(), reads, this);
    m_payment = new PaymentSetupWidget(m_state->session(), reads, this);
    panes->addWidget(m_products, 1);
    panes->addWidget(m_payment, 1);
    column->addLayout(panes, 1);

    // Shortcuts from any field of the screen while it is the one on top (a
    // screen beneath is hidden, and hidden widgets take no shortcuts).
    for (const auto key : {Qt::Key_L, Qt::Key_S}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, key]() { m_state->handleShortcut(key, true); });
    }
    // The search box takes the keyboard first; the customer field yields.
    if (auto* search = m_products->filter()->searchBox())
        search->setFocus();
}

void HomeScreen::registerRoute() {
    AppNavigator::registerRoute(RouteNames::homeScreen, [](const Json& arguments) -> QWidget* {
        if (arguments.is_null())
            return new HomeScreen();
        return new HomeScreen(arguments);
    });
}
