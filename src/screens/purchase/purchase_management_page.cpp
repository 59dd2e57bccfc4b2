/*
 * Lists purchases in a paged table with coloured chips for status and payment, and starts the
 * entry of a new purchase from a button. One state object serves both the page and its paged
 * table. It announces loaded rows through rowsChanged, and showRows then fills the table again
 * from the rows the state holds at that moment.
 */
#include "screens/purchase/purchase_management_page.h"

#include "screens/app_navigator.h"
#include "screens/widgets/list_page_frame.h"
#include "screens/widgets/paged_table.h"
#include "state/purchase/purchase_management_page_state.h"
#include "shell/route_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidgetItem* purchaseCell(const std::string& text,
                               Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setTextAlignment(alignment);
    return item;
}

// The top byte of each value has no effect, because QColor built from a plain RGB number is always
// opaque. Gray is the answer for a value outside the enumeration.
QColor colourOf(ChipColour colour) {
    switch (colour) {
    case ChipColour::green:
        return QColor(0xFF4CAF50);
    case ChipColour::orange:
        return QColor(0xFFFF9800);
    case ChipColour::blue:
        return QColor(0xFF2196F3);
    case ChipColour::grey:
        return QColor(0xFF9E9E9E);
    case ChipColour::purple:
        return QColor(0xFF9C27B0);
    case ChipColour::red:
        return QColor(0xFFF44336);
    }
    return Qt::gray;
}

// The label sits left-aligned in a holder, so the chip keeps the width of its text instead of
// filling the cell. The colour is also kept as a property, since the style sheet carries it only
// as text: 0xFF4CAF50 goes in as "#4caf50".
QWidget* chip(QWidget* parent, const QString& name, const std::string& text, ChipColour colour) {
    auto* holder = new QWidget(parent);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(4, 2, 4, 2);
    auto* label = new QLabel(QString::fromStdString(text), holder);
    label->setObjectName(name);
    label->setProperty("chipColour", colourOf(colour));
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; font-size: 12pt; "
                                        "border-radius: 8px; padding: 2px 8px; }")
                             .arg(colourOf(colour).name()));
    line->addWidget(label, 0, Qt::AlignLeft);
    return holder;
}

} // namespace

PurchaseManagementPage::PurchaseManagementPage(QWidget* parent)
    : QWidget(parent), m_state(new PurchaseManagementPageState(nullptr, this)) {
    setObjectName("PurchaseManagementPage");
    QVBoxLayout* body = ListPageFrame::bodyUnderTopBar(this);
    // The order of these headings has to match the column numbers used in showRows.
    m_paged = new PagedTable(
        m_state, {tr("Ref No"), tr("Supplier"), tr("Date"), tr("Total"), tr("Status"), tr("Payment")}, this);
    body->addWidget(m_paged, 1);
    QPushButton* add = ListPageFrame::addButton(this, "AddPurchase", QStringLiteral("Add purchase"));
    body->addWidget(add, 0, Qt::AlignRight);
    connect(add, &QPushButton::clicked, this, [this] { m_state->_addPurchase(); });
    connect(m_state, &PagedListState::rowsChanged, this, &PurchaseManagementPage::showRows);
    // The load starts after rowsChanged is connected, so rows announced during the call itself
    // also reach showRows.
    m_state->load();
}

void PurchaseManagementPage::registerRoute() {
    AppNavigator::registerRoute(RouteNames::purchaseManagementPage,
                                [](const Json&) -> QWidget* { return new PurchaseManagementPage(); });
}

void PurchaseManagementPage::showRows() {
    using State = PurchaseManagementPageState;
    QTableWidget* table = m_paged->table();
    const auto& rows = m_state->rows();
    // The row count is set first because the table only takes items for rows it already has.
    // Shrinking it also drops the cells and chips of surplus rows.
    table->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const Purchase& purchase = rows[static_cast<size_t>(row)];
        // The table owns the items and chips it is given and deletes those they replace, so
        // nothing has to be cleared by hand between two fillings.
        table->setItem(row, 0, purchaseCell(purchase.refNo));
        table->setItem(row, 1, purchaseCell(State::supplierText(purchase)));
        table->setItem(row, 2, purchaseCell(State::_formatDate(purchase.transactionDate)));
        table->setItem(row, 3, purchaseCell(State::totalText(purchase), Qt::AlignRight | Qt::AlignVCenter));
        table->setCellWidget(row, 4,
                             chip(table, QStringLiteral("Status %1").arg(row), purchase.status,
                                  State::_getStatusColor(purchase.status)));
        table->setCellWidget(row, 5,
                             chip(table, QStringLiteral("Payment %1").arg(row), purchase.paymentStatus,
                                  State::_getPaymentStatusColor(purchase.paymentStatus)));
    }
}
