/*
 * Shows a modal dialog for the register's opening amount, over a blurred and darkened window.
 * Typed text goes to the state at each change, a press of Submit asks the state to submit, and the
 * state answers with signals: one refreshes the button's label, the other ends the dialog. Until
 * that end, reject() and closeEvent() both refuse to close it. Once closed, the dialog deletes
 * itself and its state, so the pointer show() returns must not be kept beyond that.
 */
#include "screens/home_widget/top_bar_sub_widget/open_register_modal.h"

#include "screens/home_widget/dialog_keys.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/blurred_backdrop.h"
#include "screens/widgets/enter_ignored.h"
#include "state/home_widget/top_bar_sub_widget/open_register_modal_state.h"

#include <QCloseEvent>
#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

OpenRegisterModal* OpenRegisterModal::show(QWidget* context, long long locationId,
                                           std::optional<std::string> cashReturned) {
    return show(context, new OpenRegisterModalState(locationId, std::move(cashReturned)));
}

OpenRegisterModal* OpenRegisterModal::show(QWidget* context, OpenRegisterModalState* state) {
    QWidget* window = context ? context->window() : nullptr;
    auto* dialog = new OpenRegisterModal(window, state);
    // Qualified because this class's static show() overloads hide the inherited one.
    dialog->QDialog::show();
    return dialog;
}

OpenRegisterModal::OpenRegisterModal(QWidget* window, OpenRegisterModalState* state)
    : QDialog(window), m_state(state) {
    // Takes ownership of the state, which must not be null.
    m_state->setParent(this);
    setObjectName("OpenRegisterModal");
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    // No title-bar close button: only the opening closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMaximumWidth(500);

    if (window) {
        // Behind it: the window blurred (sigma 4) under 40 % black.
        auto* shade = new BlurredBackdrop(window, 4, 0.40);
        shade->setObjectName("OpenRegisterShade");
        // The guarded pointer lets finish() cope with a shade that is already gone.
        m_shade = shade;
    }

    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(tr("Open Register"), this);
    title->setStyleSheet("font-weight: bold; font-size: 22pt;");
    column->addWidget(title);
    m_amount = new QLineEdit(QString::fromStdString(m_state->amountText()), this);
    m_amount->setObjectName("InitialAmount");
    m_amount->setPlaceholderText(tr("Enter Initial Amount"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // A scanner ends its code with Enter: in the amount Enter submits nothing.
    new EnterIgnored(m_amount);
    column->addWidget(m_amount);
    // Tests for a value, not for text: an empty string given by the caller still gets its line.
    if (m_state->cashReturned()) {
        auto* cash = new QLabel(QStringLiteral("Cash returned from last register: ") +
                                    QString::fromStdString(*m_state->cashReturned()),
                                this);
        cash->setObjectName("CashReturned");
        cash->setTextFormat(Qt::PlainText);
        cash->setStyleSheet("color: green; font-size: 14pt;");
        column->addWidget(cash);
    }
    AppButtonOptions submit;
    submit.label = tr("Submit");
    submit.type = ButtonType::info;
    submit.width = WidthOption::full;
    submit.pressDebounceMs = 200;
    OpenRegisterModalState* s = m_state;
    submit.onPressed = [s] { s->submit(); };
    m_submit = new AppButton(submit, this);
    m_submit->setObjectName("Submit");
    // Only a press submits: never Enter as the dialog's default button.
    m_submit->setAutoDefault(false);
    m_submit->setDefault(false);
    column->addWidget(m_submit);

    // Connected after the field got its starting text, so filling it in is not reported back as an
    // edit.
    connect(m_amount, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_state->setAmountText(text.toStdString()); });
    connect(m_state, &OpenRegisterModalState::changed, this, &OpenRegisterModal::refresh);
    connect(m_state, &OpenRegisterModalState::finished, this, &OpenRegisterModal::finish);
    new DialogKeys(this, m_amount);
}

// Changes the label alone; the button and the amount stay enabled during a submit.
void OpenRegisterModal::refresh() {
    m_submit->setLabel(m_state->isSubmitting() ? tr("Submitting...") : tr("Submit"));
}

// QDialog turns Esc into reject(), so an empty body is what keeps the dialog open. Ending it goes
// through done() instead.
void OpenRegisterModal::reject() {}

// Stops closes that need no title-bar button, such as a window manager's shortcut.
void OpenRegisterModal::closeEvent(QCloseEvent* event) {
    if (!m_finished) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void OpenRegisterModal::finish() {
    // Must be set before done(): a close event arising from it would otherwise be ignored by
    // closeEvent().
    m_finished = true;
    if (m_shade)
        m_shade->deleteLater();
    done(QDialog::Accepted);
}
