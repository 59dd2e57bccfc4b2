/*
 * Shows one sale, looked up by id: a title bar, its figures, the customer with waiter and table,
 * and the product lines. An outer stack switches between a ring, a message for a missing sale and
 * the details; an inner stack does the same for the lines, which load on their own. Each signal of
 * the state leads to one show method that reads the state afresh and rebuilds its part. The
 * signals may arrive in any order, since showPeople waits for the sale and showSale calls it
 * again.
 */
#include "screens/orders/view_order.h"

#include "screens/widgets/progress_ring.h"
#include "state/orders/view_order_state.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The object name falls back to the text, so a label whose text varies is best given a fixed name.
QLabel* label(const std::string& text, QWidget* parent, bool bold = false, const char* name = nullptr) {
    auto* l = new QLabel(QString::fromStdString(text), parent);
    if (bold) {
        QFont font = l->font();
        font.setBold(true);
        l->setFont(font);
    }
    l->setObjectName(name ? QString(name) : QString::fromStdString(text));
    return l;
}

// Empties a box but keeps its layout for refilling. The box must have a layout. Spacers have no
// widget, and deleting the null pointer they return does nothing; the widgets inside a deleted
// column go with it.
void clear(QWidget* box) {
    while (QLayoutItem* item = box->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

ViewOrder::ViewOrder(long long id, QWidget* parent) : QWidget(parent), m_state(new ViewOrderState(id, this)) {
    setObjectName("ViewOrder");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = label(m_state->title(), this, true, "Title");
    bar->setStyleSheet("background: #448AFF; color: white; padding: 12px; font-size: 18px;");
    layout->addWidget(bar);

    m_body = new QStackedWidget(this);
    layout->addWidget(m_body, 1);
    auto* busy = new QWidget(m_body);
    (new QVBoxLayout(busy))->addWidget(new ProgressRing(40, 4, QColor(0xFF05549B), busy), 0, Qt::AlignCenter);
    m_body->addWidget(busy);
    m_missing = label(m_state->missingText(), m_body, false, "NoOrder");
    m_missing->setAlignment(Qt::AlignCenter);
    m_missing->setStyleSheet("color: red;");
    m_body->addWidget(m_missing);

    auto* scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    auto* card = new QWidget(scroll);
    auto* column = new QVBoxLayout(card);
    m_figures = new QWidget(card);
    // The row needs its layout now, as clear and the show methods reach it through layout().
    new QHBoxLayout(m_figures);
    column->addWidget(m_figures);
    m_people = new QWidget(card);
    new QHBoxLayout(m_people);
    column->addWidget(m_people);
    column->addWidget(label("Products", card, true));
    auto* rule = new QFrame(card);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    m_lines = new QStackedWidget(card);
    auto* linesBusy = new QWidget(m_lines);
    (new QVBoxLayout(linesBusy))
        ->addWidget(new ProgressRing(32, 3, QColor(0xFF05549B), linesBusy), 0, Qt::AlignCenter);
    m_lines->addWidget(linesBusy);
    // Starts without text; showLines writes the failure or empty wording when it is needed.
    m_linesText = label({}, m_lines, false, "LinesMessage");
    m_lines->addWidget(m_linesText);
    m_table = new QTableWidget(0, 4, m_lines);
    m_table->setObjectName("Lines");
    m_table->setHorizontalHeaderLabels({"Product", "Qty", "Unit Price", "Total"});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setStyleSheet("QTableWidget { border: 1px solid #E0E0E0; alternate-background-color: white; "
                           "background: #F5F5F5; }");
    m_lines->addWidget(m_table);
    column->addWidget(m_lines, 1);
    scroll->setWidget(card);
    m_body->addWidget(scroll);

    // Connected before open(), so signals raised during that call are not lost. Customer and staff
    // share a slot because both end up in the same row.
    connect(m_state, &ViewOrderState::saleChanged, this, &ViewOrder::showSale);
    connect(m_state, &ViewOrderState::customerChanged, this, &ViewOrder::showPeople);
    connect(m_state, &ViewOrderState::staffChanged, this, &ViewOrder::showPeople);
    connect(m_state, &ViewOrderState::linesChanged, this, &ViewOrder::showLines);
    m_state->open();
}

void ViewOrder::showSale() {
    // Any phase other than missing moves on to the details page.
    if (m_state->phase() == ViewOrderState::Phase::missing) {
        m_body->setCurrentIndex(1);
        return;
    }
    m_body->setCurrentIndex(2);
    clear(m_figures);
    for (const auto& [name, value] : m_state->figures()) {
        auto* figure = new QWidget(m_figures);
        auto* column = new QVBoxLayout(figure);
        column->addWidget(label(name, figure));
        // The value's label is named after its figure, "Total" giving "Total value", which tells
        // it apart from the heading. The temporary string lasts until the call ends, and label
        // copies it.
        column->addWidget(label(value, figure, true, (name + " value").c_str()));
        m_figures->layout()->addWidget(figure);
    }
    // Customer or staff data that arrived before the sale was skipped by the phase check in
    // showPeople; this call catches up on it.
    showPeople();
}

void ViewOrder::showPeople() {
    // Until the sale is shown there is nothing to put the people beside, so an early signal is
    // dropped.
    if (m_state->phase() != ViewOrderState::Phase::shown)
        return;
    clear(m_people);
    // The cast holds because the constructor gave this box a QHBoxLayout; addSpacing and
    // addStretch are not part of QLayout.
    auto* row = static_cast<QHBoxLayout*>(m_people->layout());
    auto* customer = new QWidget(m_people);
    customer->setObjectName("Customer");
    auto* column = new QVBoxLayout(customer);
    column->addWidget(label("Customer", customer, true));
    column->addWidget(label("Name: " + m_state->customerName(), customer, false, "CustomerName"));
    column->addWidget(label("Phone: " + m_state->customerPhone(), customer, false, "CustomerPhone"));
    row->addWidget(customer);
    const std::string waiter = m_state->waiterColumn();
    const std::string table = m_state->tableColumn();
    // One gap follows the customer if any column comes after it, and a second is added only
    // between waiter and table. With a table but no waiter, the row is customer, 24 pixels, table.
    if (!waiter.empty() || !table.empty())
        row->addSpacing(24);
    if (!waiter.empty()) {
        auto* box = new QWidget(m_people);
        box->setObjectName("Waiter");
        auto* c = new QVBoxLayout(box);
        c->addWidget(label("Waiter", box, true, "WaiterHeading"));
        c->addWidget(label(waiter, box, true, "WaiterName"));
        row->addWidget(box);
    }
    if (!waiter.empty() && !table.empty())
        row->addSpacing(24);
    if (!table.empty()) {
        auto* box = new QWidget(m_people);
        box->setObjectName("Table");
        auto* c = new QVBoxLayout(box);
        c->addWidget(label("Table", box, true, "TableHeading"));
        c->addWidget(label(table, box, false, "TableName"));
        row->addWidget(box);
    }
    // Pushes the columns to the left. It is an item of the row as well, so clear removes it before
    // the next rebuild.
    row->addStretch(1);
}

// Sets the inner stack alone, without looking at the sale's phase: lines that arrive first are
// filled in and appear once showSale turns to the details page.
void ViewOrder::showLines() {
    switch (m_state->linesPhase()) {
    case ViewOrderState::LinesPhase::loading:
        m_lines->setCurrentIndex(0);
        return;
    case ViewOrderState::LinesPhase::failed:
        m_linesText->setText("Failed to load products.");
        m_lines->setCurrentIndex(1);
        return;
    case ViewOrderState::LinesPhase::empty:
        m_linesText->setText("No products found.");
        m_lines->setCurrentIndex(1);
        return;
    case ViewOrderState::LinesPhase::shown:
        break;
    }
    const auto& rows = m_state->lines();
    // Shrinking the count drops surplus rows from an earlier fill, and setItem below replaces the
    // cells that stay.
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto texts = ViewOrderState::lineTexts(rows[static_cast<size_t>(r)]);
        // Four matches the table's columns, so lineTexts must supply at least four texts, in the
        // order of the headings.
        for (int c = 0; c < 4; ++c)
            m_table->setItem(r, c,
                             new QTableWidgetItem(QString::fromStdString(texts[static_cast<size_t>(c)])));
    }
    // Turned to last, when the rows are complete.
    m_lines->setCurrentIndex(2);
}
