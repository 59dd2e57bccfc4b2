/*
 * Shows the invoice of the customer window as a read-only table with a subtotal, or a notice when
 * there is none. Data comes in through the handler installed for the window: it passes method and
 * argument to the state's onMethodCall(), the state emits changed, and build() redraws the pane
 * from the state. The widgets keep no invoice data of their own. The handler has to be removed
 * before the state dies, which the destructor sees to.
 */
#include "screens/sub_window/sub_window_left_screen.h"

#include "screens/multi_window.h"
#include "state/sub_window/sub_window_left_screen_state.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QStackedLayout>
#include <QTableWidget>
#include <QVBoxLayout>

SubWindowLeftScreen::SubWindowLeftScreen(int windowId, QWidget* parent)
    : QWidget(parent), m_windowId(windowId), m_state(new SubWindowLeftScreenState(this)) {
    setObjectName("Invoice");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(tr("Invoice"), this);
    title->setObjectName("InvoiceTitle");
    title->setStyleSheet(
        "background: #05549B; color: white; padding: 12px; font-size: 18px; font-weight: bold;");
    layout->addWidget(title);

    // Both pages exist from the start and the stacked layout shows one at a time; build() chooses
    // which.
    m_body = new QStackedLayout();
    layout->addLayout(m_body, 1);
    m_empty = new QLabel(tr("No invoice data available."), this);
    m_empty->setObjectName("NoInvoiceData");
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet("color: grey;");
    m_body->addWidget(m_empty);

    m_invoice = new QWidget(this);
    auto* column = new QVBoxLayout(m_invoice);
    m_table = new QTableWidget(0, 3, m_invoice);
    m_table->setObjectName("InvoiceTable");
    m_table->setHorizontalHeaderLabels({tr("Product Name"), tr("Quantity"), tr("Amount")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    column->addWidget(m_table, 1);
    auto* rule = new QFrame(m_invoice);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet("color: black;");
    column->addWidget(rule);
    m_subTotal = new QLabel(m_invoice);
    m_subTotal->setObjectName("SubTotal");
    m_subTotal->setAlignment(Qt::AlignRight);
    QFont bold = m_subTotal->font();
    bold.setBold(true);
    m_subTotal->setFont(bold);
    column->addWidget(m_subTotal);
    m_body->addWidget(m_invoice);

    connect(m_state, &SubWindowLeftScreenState::changed, this, &SubWindowLeftScreen::build);
    // The handler captures the state and not the pane, so it depends only on the state being
    // alive. The state is a child of this widget and is deleted with it.
    SubWindowLeftScreenState* state = m_state;
    m_handlerToken = MultiWindow::setMethodHandler(
        windowId, [state](const std::string& method, const std::string& argument) {
            state->onMethodCall(method, argument);
        });
    // No change has been signalled yet, so the first page is chosen here.
    build();
}

// This body runs before the QWidget base deletes the children, so the handler is taken out while
// the state it points to still exists.
SubWindowLeftScreen::~SubWindowLeftScreen() {
    MultiWindow::removeMethodHandler(m_windowId, m_handlerToken);
}

// Redraws everything from the state. Without data it only switches to the notice and leaves the
// old rows in the hidden table; the next build with data overwrites them. setRowCount() drops
// surplus rows, and setItem() deletes the item it replaces, so repeated calls do not pile up
// items.
void SubWindowLeftScreen::build() {
    if (!m_state->hasData()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    const auto rows = m_state->rows();
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const auto& row = rows[static_cast<size_t>(i)];
        m_table->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(row.name)));
        m_table->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(row.quantity)));
        m_table->setItem(i, 2, new QTableWidgetItem(QString::fromStdString(row.amount)));
    }
    m_subTotal->setText(tr("Sub Total: ") + QString::fromStdString(m_state->subTotal()));
    m_body->setCurrentWidget(m_invoice);
}
