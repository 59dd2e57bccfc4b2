/*
 * Lists recent sales with a status badge and action buttons, and filters them as the cashier
 * types. LastSalePageState holds the data and sends two signals: changed runs showState, which
 * sets what the body shows, while salesChanged runs showRows, which rebuilds the table and then
 * calls showState itself. Clicks go back to the state, for delete by way of a password dialog;
 * view instead opens a sheet straight from the page.
 */
#include "screens/orders/last_sale_page.h"

#include "helpers/app_globals.h"
#include "helpers/json.h"
#include "screens/app_navigator.h"
#include "screens/home_widget/top_bar_widget.h"
#include "screens/orders/order_list_body.h"
#include "screens/orders/order_payment_opener.h"
#include "screens/orders/order_sheet.h"
#include "screens/orders/view_order.h"
#include "screens/widgets/delete_password_dialog.h"
#include "state/orders/last_sale_page_state.h"
#include "shell/route_names.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An icon alone does not say what it does: its word shows on hover.
QToolButton* roundButton(const char* name, const QString& glyph, const QString& word, const QColor& colour,
                         QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(glyph);
    button->setToolTip(word);
    button->setCursor(Qt::PointingHandCursor);
    // The fill is the glyph's own colour at alpha 51 of 255, a fifth opaque. QColor(0x21, 0x96,
    // 0xF3) gives rgba(33,150,243,51) under a glyph in #2196f3.
    button->setStyleSheet(
        QString("QToolButton { background: rgba(%1,%2,%3,51); color: %4; border-radius: 16px; "
                "font-size: 18px; min-width: 32px; min-height: 32px; border: none; }")
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue())
            .arg(colour.name()));
    return button;
}

QTableWidgetItem* saleCell(const std::string& text) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

// The printer is used only when no state is given and the page builds its own; a caller passing a
// state has to equip that state itself.
LastSalePage::LastSalePage(LastSalePageState* state, QWidget* parent, TicketPrinter* printer)
    : QWidget(parent), m_state(state ? state : new LastSalePageState(orderPaymentOpener(this), nullptr, printer)) {
    // Ownership passes to the page, also for a state handed in, so the state lives as long as the
    // handlers that use it.
    m_state->setParent(this);
    setObjectName("LastSalePage");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TopBarWidget(this));
    layout->addSpacing(16);
    auto* title = new QLabel("Last 10 Sales", this);
    title->setObjectName("Last 10 Sales");
    title->setStyleSheet("font-size: 24pt; font-weight: bold;");
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    m_search = new QLineEdit(this);
    m_search->setObjectName("Search by Invoice Number");
    m_search->setPlaceholderText("🔍 Search by Invoice Number");
    m_search->setFixedWidth(300);
    layout->addWidget(m_search, 0, Qt::AlignHCenter);

    m_body = new OrderListBody(
        {"color: red; font-size: 16pt;", "No sales found.", "color: grey; font-size: 16pt;"}, this);
    m_table = new QTableWidget(0, 5, m_body);
    m_table->setObjectName("Sales");
    m_table->setHorizontalHeaderLabels({"Order ID", "Items", "Total Amount", "Status", "Actions"});
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(60);
    m_table->horizontalHeader()->setFixedHeight(50);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setAlternatingRowColors(true);
    m_table->setStyleSheet("QTableWidget { background: white; alternate-background-color: #F5F5F5; "
                           "gridline-color: #BDBDBD; }");
    m_body->setList(m_table);
    layout->addWidget(m_body, 1);

    // Runs on each edit, clearing the field included, which passes an empty string.
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_state->_filterOrders(text.toStdString()); });
    // Both signals are connected before open(), so nothing it emits straight away is missed.
    connect(m_state, &OrderListState::changed, this, &LastSalePage::showState);
    connect(m_state, &LastSalePageState::salesChanged, this, &LastSalePage::showRows);
    // Settles the search field and the body before open() runs; the field stays hidden unless the
    // state came with sales loaded.
    showState();
    m_state->open();
}

void LastSalePage::registerRoute() {
    AppNavigator::registerRoute(RouteNames::lastSalePage,
                                [](const Json&) -> QWidget* { return new LastSalePage(); });
}

void LastSalePage::showState() {
    // Judged by loadedSales(), not by rows(): a search that matches nothing must not hide the
    // field, or the cashier could not clear it. With ten sales loaded and no row left, listing is
    // still true.
    const bool listing =
        !m_state->isLoading() && m_state->errorText().empty() && !m_state->loadedSales().empty();
    m_search->setVisible(listing);
    m_body->showFor(*m_state, m_state->loadedSales().empty());
}

void LastSalePage::showRows() {
    // One snapshot serves the whole loop, so the row count and the cells agree.
    const std::vector<SellModel> rows = m_state->rows();
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const SellModel& sell = rows[static_cast<size_t>(r)];
        auto* invoice = saleCell(sell.invoiceNo);
        QFont semi = invoice->font();
        semi.setWeight(QFont::DemiBold);
        invoice->setFont(semi);
        m_table->setItem(r, 0, invoice);
        m_table->setItem(r, 1, saleCell(std::to_string(sell.products.size())));
        auto* total = saleCell(JsonUtil::fixed2(sell.finalTotal));
        total->setForeground(QColor(0x2E, 0x7D, 0x32));
        QFont bold = total->font();
        bold.setBold(true);
        total->setFont(bold);
        m_table->setItem(r, 2, total);
        using Colour = LastSalePageState::StatusColour;
        const Colour colour = LastSalePageState::statusColour(sell.status);
        // Anything neither green nor orange falls through to red, so a colour added to the enum
        // would show as red until it is handled here.
        const QColor c = colour == Colour::green    ? QColor(0x4C, 0xAF, 0x50)
                         : colour == Colour::orange ? QColor(0xFF, 0x98, 0x00)
                                                    : QColor(0xF4, 0x43, 0x36);
        auto* badge = new QLabel(QString::fromStdString(sell.status));
        badge->setObjectName("Status");
        // Holds the colour as lower-case hex, such as "#4caf50" for green, so it can be read
        // without parsing the style sheet.
        badge->setProperty("colour", c.name());
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QString("color: %1; background: rgba(%2,%3,%4,51); font-weight: bold; "
                                     "border-radius: 10px; padding: 2px 8px;")
                                 .arg(c.name())
                                 .arg(c.red())
                                 .arg(c.green())
                                 .arg(c.blue()));
        m_table->setCellWidget(r, 3, badge);
        // actions() reads rows() again at the same index, so the state's rows must not change
        // while this loop runs.
        m_table->setCellWidget(r, 4, actions(r));
    }
    // Called once the rows are in, so the body is updated over a filled table; rowsShown comes
    // last, when both are done.
    showState();
    emit rowsShown();
}

QWidget* LastSalePage::actions(int row) {
    // The row must be below rows().size(), as nothing checks it here. The sale is copied because
    // the click handlers run long after this call and must act on the sale the row showed.
    const SellModel sell = m_state->rows()[static_cast<size_t>(row)];
    // A missing id becomes 0. Edit and view pass on this number, while the other buttons pass the
    // whole sale.
    const long long id = sell.id.value_or(0);
    // Made without a parent; setCellWidget in showRows hands it to the table, which then owns it.
    auto* box = new QWidget();
    box->setObjectName(QString::number(id));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(4, 0, 4, 0);
    if (!AppGlobals::isHidden("last10Sales_edit")) {
        auto* edit = roundButton("edit", "✎", tr("Edit"), QColor(0x21, 0x96, 0xF3), box);
        connect(edit, &QToolButton::clicked, this, [this, id] { m_state->openEdit(id); });
        line->addWidget(edit);
    }
    if (!AppGlobals::isHidden("last10Sales_delete")) {
        auto* remove = roundButton("delete", "🗑", tr("Delete"), QColor(0xF4, 0x43, 0x36), box);
        // The click deletes nothing itself: deleteSale is handed to the dialog as a callback. It
        // holds a plain pointer to the state, which is good only while the page lives.
        connect(remove, &QToolButton::clicked, this, [this, sell] {
            DeletePasswordDialog::ask(this, DeletePasswordOptions{},
                                      [state = m_state, sell] { return state->deleteSale(sell); });
        });
        line->addWidget(remove);
    }
    // The one button with no condition, so a row has at least this one.
    auto* view = roundButton("view", "👁", tr("View"), QColor(0x4C, 0xAF, 0x50), box);
    connect(view, &QToolButton::clicked, this, [this, id] { OrderSheet::open(this, new ViewOrder(id)); });
    line->addWidget(view);
    if (!AppGlobals::isHidden("last10Sales_reprint")) {
        auto* reprint = roundButton("reprint", "🖨", tr("Reprint"), QColor(0x42, 0x42, 0x42), box);
        connect(reprint, &QToolButton::clicked, this, [this, sell] { m_state->reprint(sell); });
        line->addWidget(reprint);
    }
    // Needs both: the sale must qualify and the feature must not be hidden.
    if (LastSalePageState::offersBillModify(sell) && !AppGlobals::isHidden("last10Sales_billModify")) {
        auto* modify = roundButton("billModify", "↩", tr("Bill Modify"), QColor(0x4C, 0xAF, 0x50), box);
        connect(modify, &QToolButton::clicked, this, [this, sell] { m_state->settle(sell); });
        line->addWidget(modify);
    }
    // Takes up the spare width, so the buttons stay together at the left however many are hidden.
    line->addStretch(1);
    return box;
}
