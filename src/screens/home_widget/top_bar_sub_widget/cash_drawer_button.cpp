/*
 * Puts an icon button in front of a small dialog that asks why the drawer is opened. A click
 * builds the dialog afresh, its text box filled from the state; edits flow back into the state as
 * they are made, and Open Drawer hands over to the state, which does the opening. The button owns
 * the state, while the dialog belongs to the window and deletes itself on closing.
 */
#include "screens/home_widget/top_bar_sub_widget/cash_drawer_button.h"

#include "screens/widgets/symbols.h"
#include "state/home_widget/top_bar_sub_widget/cash_drawer_button_state.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CashDrawerButton::CashDrawerButton(QWidget* parent) : CashDrawerButton(nullptr, parent) {}

// Without a state the button makes its own; a given one is reparented to it. Either way the state
// lives as long as the button, so a caller must not delete it or share it with another owner.
CashDrawerButton::CashDrawerButton(CashDrawerButtonState* state, QWidget* parent)
    : QToolButton(parent), m_state(state ? state : new CashDrawerButtonState(this)) {
    if (state)
        state->setParent(this);
    setObjectName("OpenDrawer");
    setToolTip(tr("Open Cash Drawer"));
    setIcon(Symbols::icon(Symbol::receipt, QColor(0x15, 0x65, 0xC0), 32));
    setIconSize(QSize(16, 16));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet("QToolButton { background: #BBDEFB; border-radius: 8px; padding: 6px; }");
    connect(this, &QToolButton::clicked, this, &CashDrawerButton::_showReasonDialog);
}

void CashDrawerButton::_showReasonDialog() {
    // The pointer clears itself when the closed dialog is deleted, so a second click does nothing
    // while one exists and a later click builds a new one.
    if (m_dialog)
        return;
    // Read when the dialog opens and captured by value below, so the opening is passed the name
    // that held at the click.
    const std::string opener = m_state->openerName();
    auto* dialog = new QDialog(window());
    dialog->setObjectName("ReasonDialog");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Reason for Opening"));
    auto* column = new QVBoxLayout(dialog);
    auto* titleRow = new QHBoxLayout();
    titleRow->addWidget(new QLabel(QStringLiteral("📝"), dialog));
    auto* title = new QLabel(tr("Reason for Opening"), dialog);
    title->setStyleSheet("font-weight: bold;");
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addWidget(
        new QLabel(tr("You can optionally provide a reason for opening the cash drawer."), dialog));
    auto* reason = new QPlainTextEdit(m_state->reason(), dialog);
    reason->setObjectName("Reason");
    reason->setPlaceholderText(tr("Enter reason here..."));
    // Room for three lines and 12 pixels over: a line spacing of 16 gives 3 * 16 + 12 = 60.
    reason->setFixedHeight(reason->fontMetrics().lineSpacing() * 3 + 12);
    column->addWidget(reason);
    CashDrawerButtonState* state = m_state;
    // The state has the text before any button is pressed, so Open Drawer need not pass it, and
    // Cancel does not take it back.
    connect(reason, &QPlainTextEdit::textChanged, dialog,
            [state, reason] { state->setReason(reason->toPlainText()); });
    auto* actions = new QHBoxLayout();
    actions->addStretch();
    auto* cancel = new QPushButton(tr("Cancel"), dialog);
    cancel->setObjectName("Cancel");
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    actions->addWidget(cancel);
    auto* open = new QPushButton(Symbols::icon(Symbol::openLock, Qt::black, 32), tr("Open Drawer"), dialog);
    open->setObjectName("Open Drawer");
    connect(open, &QPushButton::clicked, dialog, [dialog, state, opener] {
        dialog->accept();
        state->_openCashDrawer(opener);
    });
    actions->addWidget(open);
    column->addLayout(actions);
    m_dialog = dialog;
    dialog->open();
}
