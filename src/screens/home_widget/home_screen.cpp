#include "screens/home_widget/home_screen.h"

#include "screens/app_navigator.h"
#include "screens/home_widget/amount_input_widget.h"
#include "screens/home_widget/filter_widget.h"
#include "screens/home_widget/payment_setup_widget.h"
#include "screens/home_widget/product_list_widget.h"
#include "screens/home_widget/product_show_widget.h"
#include "screens/home_widget/scan_burst_filter.h"
#include "screens/home_widget/top_bar_widget.h"
#include "screens/widgets/finishing_notice.h"
#include "screens/widgets/focus_return.h"
#include "state/home_widget/filter_widget_state.h"
#include "state/home_widget/home_screen_state.h"
#include "state/home_widget/product_list_widget_state.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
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
    // A printer that never reads holds the checkout for its whole time limit:
    // the cashier sees that the till is finishing the sale, not a cart that
    // looks as if it were still open.
    QWidget* cart = m_payment->cartPanel();
    m_finishing = new FinishingNotice(cart);
    SaleSession& session = m_state->session();
    connect(&session, &SaleSession::finishingChanged, this, [this](bool finishing) {
        m_finishing->raise();
        m_finishing->setVisible(finishing);
    });

    // A scan keyed into the discount or the charge is the sale's next item:
    // the field keeps what the cashier typed, and the keyboard.
    new ScanBurstFilter(
        this,
        [this](const QWidget* widget) {
            const AmountInputWidget* totals = m_payment->totalsPanel();
            return totals && totals->isAmountField(widget);
        },
        [this](const std::vector<ScanBurstFilter::Key>& keys, std::optional<quint64>) {
            m_products->state().ringUp(ScanBurstFilter::textOf(keys));
            return ScanBurstFilter::Burst::taken;
        });

    // The search box takes the keyboard first; the customer field yields.
    if (auto* search = m_products->filter()->searchBox())
        search->setFocus();
    // And again after every dialog, and whenever the screen shows again: a
    // scan goes to the search box, never into a field tapped before (the
    // screen itself takes the keys while there is no search box).
    new FocusReturn(this, [this]() -> QWidget* {
        FilterWidget* filter = m_products->filter();
        return filter->state().searchShown() ? filter->searchBox() : nullptr;
    });
    // Sees the keys of every field of the screen, and the search box losing
    // the keyboard: the search text is left then, and never offered.
    qApp->installEventFilter(this);
}

HomeScreen::~HomeScreen() {
    qApp->removeEventFilter(this);
}

bool HomeScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusOut) {
        const QWidget* search = m_products->filter()->searchBox();
        auto* widget = qobject_cast<QWidget*>(watched);
        // A key the search box passed up to its parents was typed there.
        const bool keyElsewhere = event->type() == QEvent::KeyPress && widget && isAncestorOf(widget) &&
                                  (!search || (widget != search && !widget->isAncestorOf(search)));
        if (keyElsewhere || (event->type() == QEvent::FocusOut && search && watched == search))
            m_products->state().searchLeft();
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void HomeScreen::registerRoute() {
    AppNavigator::registerRoute(RouteNames::homeScreen, [](const Json& arguments) -> QWidget* {
        if (arguments.is_null())
            return new HomeScreen();
        return new HomeScreen(arguments);
    });
}
