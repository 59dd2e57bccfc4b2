/*
 * Shows the held orders as a grid of cards and passes each card's signals to the state or to a
 * dialog. The state's signals drive the page: a general change picks the visible page of the body,
 * a new list rebuilds the cards, and new names only refresh their texts. Resizing moves the same
 * cards into a different number of columns. Since a rebuild deletes the cards, the dialogs work on
 * copies of the sale.
 */
#include "screens/orders/running_orders_page.h"

#include "helpers/app_globals.h"
#include "screens/app_navigator.h"
#include "screens/home_widget/top_bar_widget.h"
#include "screens/orders/order_list_body.h"
#include "screens/orders/order_payment_opener.h"
#include "screens/orders/order_sheet.h"
#include "screens/orders/running_order_card.h"
#include "screens/orders/shipping_status_sheet.h"
#include "screens/orders/view_order.h"
#include "screens/widgets/delete_password_dialog.h"
#include "state/orders/running_orders_page_state.h"
#include "shell/route_names.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int spacing = 5;
}

// The opener is given this page as host while the page is still being built, which works because
// it just stores a guarded pointer until a payment starts.
RunningOrdersPage::RunningOrdersPage(RunningOrdersPageState* state, QWidget* parent, TicketPrinter* printer)
    : QWidget(parent), m_state(state ? state : new RunningOrdersPageState(orderPaymentOpener(this), nullptr, printer)) {
    // The page takes ownership, also of a state passed in, so the state is deleted with the page.
    m_state->setParent(this);
    setObjectName("RunningOrdersPage");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TopBarWidget(this));
    layout->addSpacing(20);
    auto* title = new QLabel("Running Orders", this);
    title->setObjectName("Running Orders");
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.6);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    m_body = new OrderListBody({"color: red;", "No running orders found.", QString()}, this);
    auto* scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    m_grid = new QWidget(scroll);
    m_grid->setObjectName("Cards");
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setSpacing(spacing);
    m_gridLayout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    scroll->setWidget(m_grid);
    // Must come before the first showState, which may already ask for the list page.
    m_body->setList(scroll);
    layout->addWidget(m_body, 1);

    connect(m_state, &OrderListState::changed, this, &RunningOrdersPage::showState);
    connect(m_state, &RunningOrdersPageState::sellsChanged, this, &RunningOrdersPage::buildCards);
    // Names arriving after the cards only change their texts.
    connect(m_state, &RunningOrdersPageState::namesChanged, this, [this] {
        // Updating in place keeps each card's timer and grid cell.
        for (RunningOrderCard* card : m_cards)
            card->showNames(*m_state);
    });
    showState();
    // Opened last, with the signals connected and the body filled, so a change raised during the
    // call is not missed.
    m_state->open();
}

void RunningOrdersPage::registerRoute() {
    AppNavigator::registerRoute(RouteNames::runningOrdersPage,
                                [](const Json&) -> QWidget* { return new RunningOrdersPage(); });
}

void RunningOrdersPage::showState() {
    m_body->showFor(*m_state, m_state->sells().empty());
}

// Replaces the whole set of cards by the state's current sales, in their order. Deleting a card
// also takes it out of the grid and ends its connections, so the card pointers captured below are
// not used after their card is gone.
void RunningOrdersPage::buildCards() {
    for (RunningOrderCard* card : m_cards)
        delete card;
    m_cards.clear();
    for (const SellModel& sell : m_state->sells()) {
        auto* card = new RunningOrderCard(sell, *m_state, m_grid);
        connect(card, &RunningOrderCard::editPressed, this,
                [this, id = sell.id.value_or(0)] { m_state->openEdit(id); });
        connect(card, &RunningOrderCard::quickPayPressed, this,
                [this, card] { m_state->settle(card->sell()); });
        connect(card, &RunningOrderCard::deletePressed, this, [this, card] { askDelete(card); });
        connect(card, &RunningOrderCard::viewPressed, this, [this, card] { showOrderDetails(card); });
        connect(card, &RunningOrderCard::cardClicked, this, [this, card] { showShippingStatus(card); });
        m_cards.push_back(card);
    }
    // Zero never equals a computed column count, so layoutCards cannot return early and leave the
    // new cards unplaced.
    m_columns = 0;
    layoutCards();
    showState();
    emit cardsShown();
}

void RunningOrdersPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCards();
}

void RunningOrdersPage::layoutCards() {
    // The 20 pixels are kept free, and one spacing is added back because n cards have n - 1 gaps.
    // At a width of 1000 this gives 985 / 205 = 4 columns: four cards take 815 of the 980 pixels,
    // five would need 1020. A very narrow page still gets one column.
    const int columns = std::max(1, (width() - 20 + spacing) / (RunningOrderCard::width + spacing));
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Fills row by row: with 4 columns, index 5 lands in row 1, column 1. Adding a card that is
    // already in the grid moves it.
    for (size_t i = 0; i < m_cards.size(); ++i)
        m_gridLayout->addWidget(m_cards[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
}

void RunningOrdersPage::askDelete(const RunningOrderCard* card) {
    // The sale is copied into the callback because the list may be rebuilt, and the card deleted,
    // while the password dialog is open.
    DeletePasswordDialog::ask(this, DeletePasswordOptions{},
                              [state = m_state, sell = card->sell()] { return state->deleteSale(sell); });
}

void RunningOrdersPage::showOrderDetails(const RunningOrderCard* card) {
    const SellModel sell = card->sell();
    auto* buttons = new QWidget();
    auto* row = new QHBoxLayout(buttons);
    row->addStretch(1);
    // A hidden key skips the stretch along with the button, so the buttons that remain stay evenly
    // spaced. The title is captured as a bare pointer and must outlive the sheet.
    const auto addButton = [&](const char* label, const char* key, const char* title) {
        if (AppGlobals::isHidden(key))
            return;
        auto* button = new QPushButton(QString("🖨 ") + label, buttons);
        button->setObjectName(label);
        // With the button row as context, the connection ends when the sheet deletes the row.
        QObject::connect(button, &QPushButton::clicked, buttons,
                         [printer = &m_state->printer(), sell, title] {
                             OrderListState::handlePrint(sell, title, *printer);
                         });
        row->addWidget(button);
        row->addStretch(1);
    };
    addButton("Reprint", "runningOrder_reprint", RunningOrdersPageState::reprintTitle);
    addButton("Customer Copy", "runningOrder_customerCopy", RunningOrdersPageState::customerCopyTitle);
    // The sheet takes over both parentless widgets. The view gets just the id and loads the sale's
    // details through its own state, while the prints use the copy made above.
    OrderSheet::open(this, new ViewOrder(sell.id.value_or(0)), buttons);
}

void RunningOrdersPage::showShippingStatus(const RunningOrderCard* card) {
    auto* sheet = new ShippingStatusSheet(card->sell(), m_state, this);
    // Nothing here keeps the pointer, and open() returns at once, so the sheet has to delete
    // itself on closing.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}
