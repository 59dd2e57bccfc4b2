/*
 * Shows the unsent sales in two tables, one for those still waiting and one for those whose last
 * send got no answer, and passes clicks on to a NonSyncPageState. The page keeps no sales itself:
 * the state emits changed, showList reads it again, and fill rebuilds the rows through sellCell
 * and actionsFor. Questions the state has for the cashier come back through callbacks given to it
 * at construction, which open their dialogs over this page. The stack's pages are chosen by index,
 * so the order in which they are added matters.
 */
#include "screens/non_sync/non_sync_page.h"

#include "helpers/app_globals.h"
#include "screens/app_navigator.h"
#include "screens/home_widget/top_bar_widget.h"
#include "screens/orders/order_sheet.h"
#include "screens/orders/view_order.h"
#include "screens/widgets/answer_unknown_question.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/progress_ring.h"
#include "shell/route_names.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The flags leave out ItemIsSelectable and ItemIsEditable, so a cell can be read but not picked or
// typed in. The caller must hand the item to a table, which then owns it.
QTableWidgetItem* sellCell(const std::string& text) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// The back office's sale id of a sale found there: what was typed (empty for
// none), or none when the cashier cancelled.
QCoro::Task<std::optional<std::string>> askOnlineId(QPointer<QWidget> host, std::string question) {
    // The page may be gone by the time the question comes; the result is then the same as a
    // cancel.
    if (!host)
        co_return std::nullopt;
    auto* box = new QInputDialog(host);
    box->setObjectName("OnBackOfficeQuestion");
    box->setWindowTitle(QObject::tr("It is on the back office"));
    box->setLabelText(QString::fromStdString(question));
    box->setInputMode(QInputDialog::TextInput);
    box->setWindowModality(Qt::WindowModal);
    QPointer<QInputDialog> guard(box);
    box->open();
    co_await qCoro(box, &QDialog::finished);
    // The box is a child of host and dies with it, so after the wait only guard may be used, not
    // box.
    if (!guard)
        co_return std::nullopt;
    std::optional<std::string> typed;
    if (guard->result() == QDialog::Accepted)
        typed = guard->textValue().toStdString();
    // Closing a dialog only hides it, and each question builds a new one; without this they would
    // pile up under the page until it goes.
    guard->deleteLater();
    co_return typed;
}

} // namespace

void NonSyncPage::registerRoute() {
    AppNavigator::registerRoute(RouteNames::nonSyncPage,
                                [](const Json&) -> QWidget* { return new NonSyncPage(); });
}

// The callbacks capture this before the QWidget base exists, so the state's constructor may store
// them but must not call them.
NonSyncPage::NonSyncPage(QWidget* parent)
    : NonSyncPage(new NonSyncPageState(
                      [this](long long id) { OrderSheet::open(this, new ViewOrder(id)); }, nullptr,
                      [this](std::string question) {
                          return AnswerUnknownQuestion::ask(QPointer<QWidget>(this), std::move(question));
                      },
                      nullptr, nullptr,
                      [this](std::string question) {
                          return askOnlineId(QPointer<QWidget>(this), std::move(question));
                      }),
                  parent) {}

NonSyncPage::NonSyncPage(NonSyncPageState* state, QWidget* parent) : QWidget(parent), m_state(state) {
    // The page takes ownership, also of a state passed in: the caller must not delete it
    // afterwards.
    m_state->setParent(this);
    setObjectName("NonSyncPage");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TopBarWidget(this));
    auto* heading = new QLabel(tr("Non Sync Orders"), this);
    QFont bold = heading->font();
    bold.setPointSize(18);
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    AppButtonOptions syncAll;
    syncAll.label = tr("Sync All Orders");
    syncAll.onPressed = [this] { m_state->_syncAllOrders(); };
    m_syncAll = new AppButton(syncAll, this);
    m_syncAll->setObjectName("Sync All Orders");
    layout->addWidget(m_syncAll, 0, Qt::AlignLeft);
    // Kept outside the stack so that it stays readable whichever page is up.
    m_marksNotice = new QLabel(this);
    m_marksNotice->setObjectName("MarksNotice");
    m_marksNotice->setWordWrap(true);
    m_marksNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_marksNotice->setStyleSheet("color: #B71C1C; font-weight: bold;");
    m_marksNotice->hide();
    layout->addWidget(m_marksNotice);

    // showList picks these pages by number: 0 loading, 1 error, 2 empty, 3 the table. A page
    // inserted between them would shift the numbers used there.
    m_pages = new QStackedWidget(this);
    auto* busy = new QWidget(m_pages);
    auto* busyLayout = new QVBoxLayout(busy);
    busy->setObjectName("Loading");
    busyLayout->addWidget(new ProgressRing(48, 4, ButtonStyle::primaryColor(), busy), 0, Qt::AlignCenter);
    m_pages->addWidget(busy);
    m_error = new QLabel(m_pages);
    m_error->setObjectName("Error");
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setStyleSheet("color: red;");
    m_pages->addWidget(m_error);
    auto* empty = new QLabel(tr("No non-sync orders found."), m_pages);
    empty->setObjectName("Empty");
    empty->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(empty);
    m_table = makeTable("NonSyncTable", m_pages);
    m_pages->addWidget(m_table);
    layout->addWidget(m_pages, 1);
    // Placed below the stack rather than in it, so that the waiting sales and the unanswered ones
    // can be on show together.
    m_unknownHeading = new QLabel(tr("Sent, answer unknown: these may already be on the back office. Check "
                                     "there before sending one again."),
                                  this);
    m_unknownHeading->setObjectName("AnswerUnknownHeading");
    m_unknownHeading->setWordWrap(true);
    m_unknownHeading->setStyleSheet("color: #E65100; font-weight: bold;");
    layout->addWidget(m_unknownHeading);
    m_unknownTable = makeTable("AnswerUnknownTable", this);
    layout->addWidget(m_unknownTable, 1);
    m_unknownHeading->hide();
    m_unknownTable->hide();

    // Connected before the fetch, so a change emitted at once is not missed; the direct showList
    // draws the state as it stands until then.
    connect(m_state, &NonSyncPageState::changed, this, &NonSyncPage::showList);
    showList();
    m_state->_fetchSells();
}

// Both tables are built here so that fill can write either one. It relies on this column order,
// with the buttons in column 5, so the two must change together.
QTableWidget* NonSyncPage::makeTable(const char* name, QWidget* parent) {
    auto* table = new QTableWidget(0, 6, parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels({tr("Invoice No"), tr("Online Sale ID"), tr("Customer ID"), tr("Items"),
                                      tr("Total Amount"), tr("Actions")});
    table->verticalHeader()->hide();
    // The actions column and the rows take their buttons' size, so no button
    // is cut by its cell.
    table->horizontalHeader()->setSectionResizeMode(5, QHeaderView::ResizeToContents);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setAlternatingRowColors(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setMouseTracking(true);
    return table;
}

void NonSyncPage::fill(QTableWidget* table, const std::vector<SellModel>& sells) {
    // Rows are rewritten in place: setItem and setCellWidget dispose of what a cell held, and a
    // smaller count drops the surplus. Going from five sales to three removes rows 3 and 4, and an
    // empty list clears the table.
    table->setRowCount(static_cast<int>(sells.size()));
    for (int row = 0; row < static_cast<int>(sells.size()); ++row) {
        const SellModel& sell = sells[static_cast<size_t>(row)];
        // A sale this till is sending now says so beside its number; why an
        // "answer unknown" sale waits is on its number's tooltip.
        const bool beingSent = m_state->isBeingSent(sell);
        table->setItem(
            row, 0,
            sellCell(beingSent ? sell.invoiceNo + " (" + NonSyncPageState::beingSentText + ")" : sell.invoiceNo));
        table->item(row, 0)->setToolTip(QString::fromStdString(m_state->noteOf(sell)));
        if (beingSent)
            table->item(row, 0)->setForeground(ButtonStyle::primaryColor());
        table->setItem(row, 1, sellCell(NonSyncPageState::onlineIdText(sell)));
        table->setItem(row, 2, sellCell(std::to_string(sell.contactId)));
        table->setItem(row, 3, sellCell(std::to_string(sell.products.size())));
        table->setItem(row, 4, sellCell(NonSyncPageState::totalText(sell.finalTotal)));
        // Made anew at each fill, because which buttons appear depends on the sale and on the
        // user's hidden features.
        table->setCellWidget(row, 5, actionsFor(table, sell));
    }
    // Sized only after the cells are filled, since the being-sent suffix widens the number column.
    table->resizeColumnToContents(0);
    table->resizeColumnToContents(5);
    table->resizeRowsToContents();
}

void NonSyncPage::showList() {
    // Set ahead of the loading test, so the notice is current even while the ring shows.
    m_marksNotice->setText(QString::fromStdString(m_state->marksNotice()));
    m_marksNotice->setVisible(!m_state->marksNotice().empty());
    // The early return leaves the lower table with its last rows and sends no listShown.
    if (m_state->isLoading()) {
        m_pages->setCurrentIndex(0);
        return;
    }
    // An error outranks the list; m_table is not refilled and keeps its old rows behind the error
    // page.
    if (!m_state->errorMessage().empty()) {
        m_error->setText(QString::fromStdString(m_state->errorMessage()));
        m_pages->setCurrentIndex(1);
    } else if (m_state->sells().empty()) {
        // Tested on sells(), not waitingSells(): when the first has sales and the second has none,
        // page 3 shows bare column headings instead of claiming that there are no orders.
        m_pages->setCurrentIndex(2);
    } else {
        fill(m_table, m_state->waitingSells());
        m_pages->setCurrentIndex(3);
    }
    // On an error the list is taken as empty, so the heading and its table are hidden rather than
    // left with rows from an earlier load.
    const std::vector<SellModel> unknown =
        m_state->errorMessage().empty() ? m_state->unknownSells() : std::vector<SellModel>{};
    fill(m_unknownTable, unknown);
    m_unknownHeading->setVisible(!unknown.empty());
    m_unknownTable->setVisible(!unknown.empty());
    // During a sync the tables still follow each change, but the signal is held back until a
    // change arrives with no run going on.
    if (!m_state->isSyncing())
        emit listShown();
}

QWidget* NonSyncPage::actionsFor(QTableWidget* table, const SellModel& sell) {
    auto* actions = new QWidget(table);
    // A sale without an id becomes 0. The handlers keep this number rather than a row index, so
    // they do not depend on where the sale stands after a refill.
    const long long id = sell.id.value_or(0);
    actions->setObjectName(QString::number(id));
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(2, 2, 2, 2);
    // Adds one button, or none when its key is hidden. The click handler copies action because it
    // outlives this function, while the [&] captures serve only during it.
    auto button = [&](const char* name, const QString& glyph, const char* colour, const char* key,
                      std::function<void()> action) {
        if (AppGlobals::isHidden(key))
            return;
        auto* b = new QToolButton(actions);
        b->setObjectName(name);
        b->setText(glyph);
        b->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %1%2; border-radius: 14px; "
                                        "min-width: 28px; min-height: 28px; font-size: 18px; }")
                             .arg(colour)
                             .arg("33"));
        connect(b, &QToolButton::clicked, this, [this, action] {
            // One sync at a time: the row's buttons wait for the run to end.
            if (!m_state->isSyncing())
                action();
        });
        row->addWidget(b);
    };
    button("edit", QStringLiteral("✎"), "#2196F3", "nonSynced_edit", [this, id] { m_state->openEdit(id); });
    button("delete", QStringLiteral("🗑"), "#F44336", "nonSynced_delete", [] {});
    button("view", QStringLiteral("👁"), "#4CAF50", "nonSynced_sync",
           [this, id] { m_state->_showOrderDetails(id); });
    button("sync", QStringLiteral("⟳"), "#FF9800", "nonSynced_syncOverall",
           [this, id] { m_state->syncOne(id); });
    // Shares its hidden-feature key with the sync button, so hiding that key removes both.
    if (m_state->isAnswerUnknown(sell)) {
        button("onBackOffice", QStringLiteral("✔"), "#00897B", "nonSynced_syncOverall",
               [this, id] { m_state->settleOne(id); });
        // The lookup gives null when the key was hidden and no button was made.
        if (auto* settle = actions->findChild<QToolButton*>("onBackOffice"))
            settle->setToolTip(tr("It is on the back office"));
    }
    return actions;
}
