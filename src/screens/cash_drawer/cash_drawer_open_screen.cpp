/*
 * Shows the history of cash drawer openings and lets the user open the drawer with an optional
 * reason. The state object does the work and reports by signals: loadingChanged switches between
 * the busy page and the table, historyChanged refills the table. The button leads to a dialog
 * whose text goes straight into the state, and confirming it starts the opening. Both coroutines
 * hand their outcome to the shell and then emit actionFinished if the screen still exists.
 */
#include "screens/cash_drawer/cash_drawer_open_screen.h"

#include "screens/app_navigator.h"
#include "screens/home_widget/top_bar_widget.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/progress_ring.h"
#include "screens/widgets/symbols.h"
#include "state/cash_drawer/cash_drawer_open_screen_state.h"
#include "shell/route_names.h"
#include "shell/shell_events.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidgetItem* cell(const std::string& text) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    // Enabled alone keeps the normal text colour while the cell can be neither selected nor
    // edited.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

// The state is a child of the screen and is deleted with it. The order of the steps matters: the
// pages must exist before showLoading picks one, and the signals must be connected before the
// history is loaded.
CashDrawerOpenScreen::CashDrawerOpenScreen(QWidget* parent)
    : QWidget(parent), m_state(new CashDrawerOpenScreenState(this)) {
    setObjectName("CashDrawerOpenScreen");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_topBarHost = new QWidget(this);
    m_topBarHost->setObjectName("TopBarHost");
    new QVBoxLayout(m_topBarHost);
    m_topBarHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_topBarHost->layout()->addWidget(new TopBarWidget(m_topBarHost));
    layout->addWidget(m_topBarHost);

    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);
    auto* busy = new QWidget(m_pages);
    auto* busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new ProgressRing(48, 4, ButtonStyle::primaryColor(), busy), 0, Qt::AlignCenter);
    // Added first, so this is page 0, the index showLoading uses while loading.
    m_pages->addWidget(busy);

    auto* body = new QWidget(m_pages);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    AppButtonOptions open;
    open.label = tr("Open Drawer");
    open.type = ButtonType::danger;
    open.onPressed = [this] { _showReasonDialog(); };
    m_openButton = new AppButton(open, body);
    m_openButton->setObjectName("Open Drawer");
    m_openButton->setIcon(Symbols::icon(Symbol::receipt, Qt::white));
    column->addWidget(m_openButton, 0, Qt::AlignLeft);

    m_table = new QTableWidget(0, 5, body);
    m_table->setObjectName("CashDrawerHistory");
    m_table->setHorizontalHeaderLabels({tr("S.No"), tr("Username"), tr("Date"), tr("Time"), tr("Reason")});
    m_table->horizontalHeader()->setStyleSheet(
        "QHeaderView::section { background-color: #1565C0; color: white; font-weight: bold; }");
    // Reason, the last column, takes the width the other four leave.
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    column->addWidget(m_table, 1);
    // Page 1, shown whenever nothing is loading.
    m_pages->addWidget(body);

    // The signal reports later changes only, so the page for the present state is chosen by hand.
    showLoading(m_state->isLoading());
    connect(m_state, &CashDrawerOpenScreenState::loadingChanged, this, &CashDrawerOpenScreen::showLoading);
    connect(m_state, &CashDrawerOpenScreenState::historyChanged, this, &CashDrawerOpenScreen::showHistory);
    // The task runs at once up to its first wait, so signals may already arrive during this call.
    // The returned task is dropped and the coroutine goes on by itself.
    _loadHistory();
}

void CashDrawerOpenScreen::registerRoute() {
    AppNavigator::registerRoute(RouteNames::cashDrawerOpenScreen,
                                [](const Json&) -> QWidget* { return new CashDrawerOpenScreen(); });
}

void CashDrawerOpenScreen::showLoading(bool loading) {
    m_pages->setCurrentIndex(loading ? 0 : 1);
}

// Rewrites the whole table. setRowCount drops surplus rows, and setItem deletes the item it
// replaces, so nothing from an earlier, longer history remains. An empty history leaves just the
// header.
void CashDrawerOpenScreen::showHistory() {
    const auto& history = m_state->history();
    m_table->setRowCount(static_cast<int>(history.size()));
    for (int row = 0; row < static_cast<int>(history.size()); ++row) {
        const CashDrawerModel& opening = history[static_cast<size_t>(row)];
        // A missing reason and an empty one both show as "-".
        const std::string reason = opening.reason && !opening.reason->empty() ? *opening.reason : "-";
        // The position in the list counted from 1, not an identifier of the opening: the first
        // entry shows 1.
        m_table->setItem(row, 0, cell(std::to_string(row + 1)));
        m_table->setItem(row, 1, cell(opening.username));
        m_table->setItem(row, 2, cell(opening.openingDateString()));
        m_table->setItem(row, 3, cell(opening.openingTimeString()));
        m_table->setItem(row, 4, cell(reason));
    }
}

QCoro::Task<void> CashDrawerOpenScreen::_loadHistory() {
    // The screen may be deleted during the wait, so it is reached through this pointer afterwards.
    // The outcome is shown either way, as the shell does not depend on the screen.
    QPointer<CashDrawerOpenScreen> self(this);
    const ScreenOutcome outcome = co_await m_state->open();
    ShellEvents::installed().show(outcome);
    if (self)
        emit self->actionFinished();
}

void CashDrawerOpenScreen::_showReasonDialog() {
    // Read once as the dialog opens and copied into the confirm handler, so the opening is made
    // under the name that applied then.
    const std::string username = CashDrawerOpenScreenState::_reasonDialogUsername();
    auto* dialog = new QDialog(this);
    dialog->setObjectName("Reason for Opening");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Reason for Opening"));
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(QStringLiteral("✎ ") + tr("Reason for Opening"), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* text = new QLabel(tr("You can optionally provide a reason for opening the cash drawer."), dialog);
    text->setWordWrap(true);
    layout->addWidget(text);

    auto* field = new QPlainTextEdit(dialog);
    field->setObjectName("Enter reason here...");
    field->setPlaceholderText(tr("Enter reason here..."));
    // Filled before textChanged is connected, so putting the stored reason into the field does not
    // write it back.
    field->setPlainText(m_state->reason());
    const int lineHeight = field->fontMetrics().lineSpacing();
    // Room for three lines, the document margin above and below, and 4 pixels more: with a line
    // spacing of 17 and a margin of 4 that is 51 + 8 + 4 = 63.
    field->setFixedHeight(lineHeight * 3 + 2 * static_cast<int>(field->document()->documentMargin()) + 4);
    // Every edit reaches the state at once, so confirming passes on just the username. Cancelling
    // does not undo what was typed.
    connect(field, &QPlainTextEdit::textChanged, m_state,
            [state = m_state, field] { state->setReason(field->toPlainText()); });
    layout->addWidget(field);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    AppButtonOptions cancel;
    cancel.label = tr("Cancel");
    cancel.type = ButtonType::secondary;
    cancel.onPressed = [dialog] { dialog->reject(); };
    auto* cancelButton = new AppButton(cancel, dialog);
    cancelButton->setObjectName("Cancel");
    buttons->addWidget(cancelButton);
    AppButtonOptions confirm;
    confirm.label = tr("Open Drawer");
    confirm.type = ButtonType::danger;
    // The dialog closes before the opening starts, so it does not stay up during the wait. Its
    // deletion is deferred to the event loop, so the captured username is still there for the
    // second call.
    confirm.onPressed = [this, dialog, username] {
        dialog->accept();
        _openCashDrawer(username);
    };
    auto* confirmButton = new AppButton(confirm, dialog);
    confirmButton->setObjectName("Open Drawer");
    confirmButton->setIcon(Symbols::icon(Symbol::openLock, Qt::white));
    buttons->addWidget(confirmButton);
    layout->addLayout(buttons);

    m_dialog = dialog;
    // finished comes after both accept and reject, so the pointer is cleared however the dialog
    // ends, before the dialog is deleted.
    connect(dialog, &QDialog::finished, this, [this] { m_dialog = nullptr; });
    // open() returns at once, unlike exec(), so the handlers above must hold copies of the local
    // variables and not references.
    dialog->open();
}

// Takes the username by value, since the handler's own copy goes away with the dialog while this
// coroutine may still be waiting.
QCoro::Task<void> CashDrawerOpenScreen::_openCashDrawer(std::string username) {
    QPointer<CashDrawerOpenScreen> self(this);
    const ScreenOutcome outcome = co_await m_state->_openCashDrawer(std::move(username));
    ShellEvents::installed().show(outcome);
    if (self)
        emit self->actionFinished();
}
