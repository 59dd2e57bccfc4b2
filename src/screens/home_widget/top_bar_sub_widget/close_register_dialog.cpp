/*
 * Shows one of three forms, loading, close or error, as the state dictates. The state's change
 * signal leads to rebuild(), which swaps the form only when its kind or the unsynced-sales warning
 * differs from what is shown, and otherwise just refreshes the receipt mode button. The register
 * cards in the close form report their amounts straight to the state, and the form's buttons call
 * it too. The dialog is accepted when the state reports the register closed; Cancel and the error
 * form's OK reject it.
 */
#include "screens/home_widget/top_bar_sub_widget/close_register_dialog.h"

#include "screens/home_widget/dialog_keys.h"
#include "screens/home_widget/top_bar_sub_widget/register_card.h"
#include "screens/widgets/icon_button_widget.h"
#include "screens/widgets/symbols.h"
#include "state/home_widget/top_bar_sub_widget/close_register_dialog_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The text doubles as the object name, so a warning can be looked up by the very words it shows.
QLabel* warning(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(text);
    label->setStyleSheet("color: red; font-weight: bold;");
    label->setWordWrap(true);
    return label;
}

} // namespace

CloseRegisterDialog::CloseRegisterDialog(QWidget* parent) : CloseRegisterDialog(nullptr, parent) {}

// The dialog owns its state in both cases: one made here has it as parent from the start, a given
// one is reparented. The callbacks below rely on this when they keep a bare pointer to the state.
CloseRegisterDialog::CloseRegisterDialog(CloseRegisterDialogState* state, QWidget* parent)
    : QDialog(parent), m_state(state ? state : new CloseRegisterDialogState(this)) {
    if (state)
        state->setParent(this);
    setObjectName("CloseRegisterDialog");
    setWindowTitle(tr("Close Register"));
    // A click outside closes it, as Cancel does.
    setWindowFlags(Qt::Popup);
    m_layout = new QVBoxLayout(this);
    // Connected before initState(), so that a change it signals at once is not lost.
    connect(m_state, &CloseRegisterDialogState::changed, this, &CloseRegisterDialog::rebuild);
    connect(m_state, &CloseRegisterDialogState::registerClosed, this, &QDialog::accept);
    m_state->initState();
    // Draws the first form even if initState() signalled nothing. If it did, this second call
    // finds the same form shown and returns early.
    rebuild();
    new DialogKeys(this);
}

void CloseRegisterDialog::rebuild() {
    const int form = static_cast<int>(m_state->form());
    // The cards keep what the cashier typed: the form is rebuilt only when
    // what it shows changes, never for a value handed over.
    showMode();
    // With no form yet, the first call always gets past this test. Later, a change of the receipt
    // mode or of an amount leaves both compared values alone, and the cards stay with their text
    // and cursor.
    if (m_form && form == m_shownForm && m_state->hasNonSync() == m_shownNonSync)
        return;
    m_shownForm = form;
    m_shownNonSync = m_state->hasNonSync();
    // The change may have been set off by a widget inside the old form, so it must outlive its own
    // signal: deletion waits for the event loop. Hiding it first takes it off the screen and out
    // of the layout's sizing, so old and new forms are not seen together.
    if (m_form) {
        m_form->hide();
        m_form->deleteLater();
    }
    switch (m_state->form()) {
    case CloseRegisterDialogState::Form::loading:
        m_form = loadingForm();
        break;
    case CloseRegisterDialogState::Form::close:
        m_form = closeForm();
        break;
    case CloseRegisterDialogState::Form::error:
        m_form = errorForm();
        break;
    }
    m_layout->addWidget(m_form);
    // Needed a second time: closeForm() creates the mode button without text or colour, and the
    // call at the top came before that button existed.
    showMode();
}

// Copies the receipt mode from the state to its button: blue for a past receipt, green for a new
// one. The loading and error forms have no such button, and the pointer also clears itself once an
// old form is deleted, hence the null test.
void CloseRegisterDialog::showMode() {
    if (!m_mode)
        return;
    const bool bound = m_state->isBound();
    m_mode->setText(bound ? tr("Bind with Past Receipt") : tr("New Receipt"));
    m_mode->setStyleSheet(QString("background: %1; color: white; padding: 6px 12px; border-radius: 4px;")
                              .arg(bound ? "#1565C0" : "#2E7D32"));
}

// Grey bars that stand in for content while the registers load: a first one 28 pixels high like a
// heading, then seven of 16.
QWidget* CloseRegisterDialog::loadingForm() {
    auto* form = new QWidget(this);
    form->setObjectName("LoadingForm");
    auto* column = new QVBoxLayout(form);
    for (int i = 0; i < 8; ++i) {
        auto* bar = new QFrame(form);
        bar->setFixedHeight(i == 0 ? 28 : 16);
        bar->setStyleSheet("background: #E0E0E0; border-radius: 4px;");
        column->addWidget(bar);
    }
    return form;
}

QWidget* CloseRegisterDialog::errorForm() {
    auto* form = new QWidget(this);
    form->setObjectName("ErrorForm");
    auto* column = new QVBoxLayout(form);
    auto* title = new QLabel(tr("Error"), form);
    title->setStyleSheet("font-weight: bold; font-size: 18pt;");
    column->addWidget(title);
    column->addWidget(new QLabel(tr("Failed to load registers or no location found!"), form));
    auto* ok = new QPushButton(tr("OK"), form);
    ok->setObjectName("OK");
    // Rejects, so the caller gets the same result as from Cancel.
    connect(ok, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(ok, 0, Qt::AlignRight);
    return form;
}

// Builds the whole close form from the state as it is now: title row with the mode button, then
// warnings and cards in a scroll area, then the actions. It leaves adding the form to the dialog's
// layout to rebuild().
QWidget* CloseRegisterDialog::closeForm() {
    auto* form = new QWidget(this);
    form->setObjectName("CloseForm");
    auto* column = new QVBoxLayout(form);

    auto* titleRow = new QHBoxLayout();
    auto* icon = new QLabel(form);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    titleRow->addWidget(icon);
    auto* title = new QLabel(tr("Close Register"), form);
    title->setStyleSheet("font-weight: bold; font-size: 20pt;");
    titleRow->addWidget(title);
    titleRow->addStretch();
    auto* mode = new QPushButton(form);
    mode->setObjectName("ReceiptMode");
    // Not the dialog's default button: Enter in an amount flips nothing.
    mode->setAutoDefault(false);
    // Kept for showMode(), which fills in the text and colour.
    m_mode = mode;
    // The click only flips the state; the button's look follows through the state's change signal
    // and rebuild().
    connect(mode, &QPushButton::clicked, m_state, &CloseRegisterDialogState::toggleBound);
    titleRow->addWidget(mode);
    column->addLayout(titleRow);

    auto* scroll = new QScrollArea(form);
    // Beyond 400 pixels the warnings and cards scroll, so the actions below stay in reach with
    // many registers open.
    scroll->setMaximumHeight(400);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    auto* contentColumn = new QVBoxLayout(content);
    if (m_state->hasRunningOrders())
        contentColumn->addWidget(
            warning(tr("Close all running orders before closing the register."), content));
    if (m_state->hasNonSync())
        contentColumn->addWidget(warning(
            tr("Some of the sells are not synced. Please sync them before closing the register."), content));
    CloseRegisterDialogState* state = m_state;
    for (const RegisterModel& registerModel : m_state->registers())
        contentColumn->addWidget(new RegisterCard(
            registerModel,
            [state](double closing, double deposit, double balance, double difference,
                    const std::string& closingText, const std::string& depositText) {
                state->_handleValuesChanged(closing, deposit, balance, difference, closingText, depositText);
            },
            content));
    contentColumn->addStretch();
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout();
    actions->addStretch();
    IconButtonOptions cancel;
    cancel.icon = style()->standardIcon(QStyle::SP_DialogCancelButton);
    cancel.color = QColor(0x9E, 0x9E, 0x9E);
    cancel.label = tr("Cancel");
    cancel.iconSize = 30;
    cancel.animationMs = 300;
    cancel.onTap = [this] { reject(); };
    auto* cancelButton = new IconButtonWidget(cancel, form);
    cancelButton->setObjectName("Cancel");
    actions->addWidget(cancelButton);
    // When closing is not allowed the button is left out rather than disabled. This is settled as
    // the form is built.
    if (m_state->canClose()) {
        IconButtonOptions close;
        close.icon = Symbols::icon(Symbol::receipt, Qt::white);
        close.color = QColor(0xE5, 0x39, 0x35);
        close.label = tr("Close Register");
        close.iconSize = 30;
        close.animationMs = 300;
        // The list is looked at when tapped, not when built, since front() on an empty one is
        // undefined. Of several registers the first is posted. The dialog stays open until the
        // state signals registerClosed.
        close.onTap = [state] {
            if (!state->registers().empty())
                state->PostCloseRegister(state->registers().front());
        };
        auto* closeButton = new IconButtonWidget(close, form);
        closeButton->setObjectName("Close Register");
        actions->addWidget(closeButton);
    }
    IconButtonOptions print;
    print.icon = Symbols::icon(Symbol::receipt, Qt::white);
    print.color = QColor(0x1E, 0x88, 0xE5);
    print.label = tr("Print");
    print.iconSize = 30;
    print.animationMs = 300;
    print.onTap = [state] { state->printFirst(); };
    auto* printButton = new IconButtonWidget(print, form);
    printButton->setObjectName("Print");
    actions->addWidget(printButton);
    column->addLayout(actions);
    return form;
}
