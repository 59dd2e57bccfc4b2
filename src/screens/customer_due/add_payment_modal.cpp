/*
 * Takes one payment against a contact's dues and has its state post it. The state holds what is
 * entered: the fields pass input on as it changes, and the state's signals switch the pages,
 * refill the methods, rewrite the paid-on time and put up or take down the spinner dialog. The
 * constructor builds the body and connects those signals before it starts loading, because the
 * handlers write into widgets that buildBody creates. Saving runs as a coroutine, and it is the
 * state's recorded signal, not the returned outcome, that closes the dialog as accepted.
 */
#include "screens/customer_due/add_payment_modal.h"

#include "helpers/json.h"
#include "screens/widgets/icon_button_widget.h"
#include "screens/widgets/progress_ring.h"
#include "screens/widgets/screen_text.h"
#include "shell/shell_events.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The spinner over the screen while a payment is posted: neither Esc nor the
// window's close removes it, so "Save" cannot be pressed again meanwhile.
class BusyDialog : public QDialog {
public:
    // Being modal keeps input from the payment dialog beneath, and being frameless leaves no title
    // bar to close it by. It goes away through hide(), which calls neither reject() nor
    // closeEvent().
    explicit BusyDialog(QWidget* parent) : QDialog(parent) {
        setObjectName("PaymentProgress");
        setModal(true);
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new ProgressRing(40, 4, QColor(0xFF05549B), this));
    }
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

QLabel* line(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

AddPaymentModal::AddPaymentModal(Contact contact, PaymentMethodController& methods, bool isCustomer,
                                 QWidget* parent)
    : BarrierDialog(parent, 0.9), m_state(std::move(contact), isCustomer, methods) {
    setObjectName("AddPaymentModal");
    auto* outer = new QVBoxLayout(panel());
    // Page 0 is the spinner and page 1 the body, purely by the order of addWidget. The spinner
    // must go in before buildBody() adds its page, or the loadingChanged handler would show the
    // wrong one.
    m_stack = new QStackedWidget(panel());
    outer->addWidget(m_stack);
    auto* spinner = new QWidget(m_stack);
    auto* spinnerLayout = new QVBoxLayout(spinner);
    spinnerLayout->addWidget(new ProgressRing(40, 4, QColor(0xFF05549B), spinner), 0, Qt::AlignCenter);
    m_stack->addWidget(spinner);
    buildBody();
    connect(&m_state, &AddPaymentModalState::loadingChanged, this,
            [this](bool loading) { m_stack->setCurrentIndex(loading ? 0 : 1); });
    connect(&m_state, &AddPaymentModalState::methodsChanged, this, &AddPaymentModal::refreshMethods);
    connect(&m_state, &AddPaymentModalState::paidOnChanged, this,
            [this] { m_paidOn->setText(QString::fromStdString(m_state.paidOnText())); });
    // Every post gets a new spinner dialog. A false without a true before it finds no dialog and
    // does nothing.
    connect(&m_state, &AddPaymentModalState::submittingChanged, this, [this](bool submitting) {
        if (submitting) {
            m_progress = new BusyDialog(this);
            m_progress->show();
        } else if (m_progress) {
            // Hidden at once but deleted only from the event loop, since this runs inside a signal
            // of the state. The QPointer turns null by itself on deletion.
            m_progress->hide();
            m_progress->deleteLater();
        }
    });
    connect(&m_state, &AddPaymentModalState::recorded, this, &QDialog::accept);
    m_stack->setCurrentIndex(0);
    // Last, so that a signal sent during the load finds its handler connected and the combo box
    // built.
    m_state._loadPaymentMethods();
}

// Runs once, from the constructor. The dues are written as they stand then and no signal redraws
// them.
void AddPaymentModal::buildBody() {
    auto* body = new QWidget(m_stack);
    auto* layout = new QVBoxLayout(body);
    const auto& a = m_state.amounts();
    const bool customer = m_state.isCustomer();

    auto* cards = new QHBoxLayout();
    auto* left = new QFrame(body);
    auto* leftLayout = new QVBoxLayout(left);
    // The label shows rich text, so the name is escaped or a "<" in it would be read as markup.
    // Both values go through one arg() call, so a "%1" inside a name is not replaced in turn.
    leftLayout->addWidget(line("ContactName",
                               QStringLiteral("<b>%1</b>: %2")
                                   .arg(customer ? tr("Contact name") : tr("Supplier name"),
                                        QString::fromStdString(m_state.contact().name).toHtmlEscaped()),
                               left));
    auto* right = new QFrame(body);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(
        line("TotalLine", (customer ? tr("Total Sale: ") : tr("Total Purchase: ")) + qr(a.total), right));
    rightLayout->addWidget(line("PaidLine", tr("Total Paid: ") + qr(a.paid), right));
    rightLayout->addWidget(
        line("DueLine", (customer ? tr("Sell Due: ") : tr("Purchase Due: ")) + qr(a.due), right));
    // Only a customer with something to return gets this line; the other amounts are shown even at
    // zero.
    if (customer && a.returnDue > 0)
        rightLayout->addWidget(line("ReturnDueLine", tr("Return Due: ") + qr(a.returnDue), right));
    rightLayout->addWidget(line("OpeningBalanceLine", tr("Opening Balance: ") + qr(a.openingBalance), right));
    rightLayout->addWidget(
        line("OpeningBalanceDueLine", tr("Opening Balance Due: ") + qr(a.openingBalanceDue), right));
    cards->addWidget(left, 1);
    cards->addWidget(right, 1);
    layout->addLayout(cards);

    layout->addWidget(new QLabel(tr("Payment Method"), body));
    m_methods = new QComboBox(body);
    m_methods->setObjectName("PaymentMethod");
    // The label text is the key here, and refreshMethods() selects by the same text. The activated
    // signal comes only from the user's choice, so refilling the list does not overwrite the
    // state's method.
    connect(m_methods, &QComboBox::activated, this,
            [this](int index) { m_state.setSelectedMethod(m_methods->itemText(index).toStdString()); });
    layout->addWidget(m_methods);

    auto* row = new QHBoxLayout();
    auto* paidOnBox = new QVBoxLayout();
    paidOnBox->addWidget(new QLabel(tr("Paid on"), body));
    m_paidOn = new QPushButton(QString::fromStdString(m_state.paidOnText()), body);
    m_paidOn->setObjectName("PaidOn");
    connect(m_paidOn, &QPushButton::clicked, this, [this] { m_state.pickPaidOn(); });
    paidOnBox->addWidget(m_paidOn);
    auto* amountBox = new QVBoxLayout();
    amountBox->addWidget(new QLabel(tr("Amount"), body));
    auto* amountRow = new QHBoxLayout();
    m_amount = new QLineEdit(QString::fromStdString(m_state.amountText()), body);
    m_amount->setObjectName("Amount");
    m_amount->setPlaceholderText(tr("Amount"));
    // Only a hint for on-screen keyboards: other characters can still be typed, and the state gets
    // the text as it is.
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Connected after the field was given its first text, so the prefilled amount is not sent back
    // to the state.
    connect(m_amount, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_state.setAmountText(text.toStdString()); });
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(new QLabel(QStringLiteral("QR"), body));
    amountBox->addLayout(amountRow);
    row->addLayout(paidOnBox, 1);
    row->addLayout(amountBox, 1);
    layout->addLayout(row);

    layout->addWidget(new QLabel(tr("Payment Note"), body));
    m_note = new QPlainTextEdit(body);
    m_note->setObjectName("PaymentNote");
    m_note->setPlaceholderText(tr("Payment Note"));
    // Three lines of text plus 16 pixels: a line spacing of 17 gives 3 * 17 + 16 = 67.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 16);
    connect(m_note, &QPlainTextEdit::textChanged, this,
            [this] { m_state.setNote(m_note->toPlainText().toStdString()); });
    layout->addWidget(m_note);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    IconButtonOptions close;
    close.icon = style()->standardIcon(QStyle::SP_DialogCloseButton);
    close.color = QColor(0xFF6C757D);
    close.label = tr("Close");
    close.onTap = [this] { reject(); };
    auto* closeButton = new IconButtonWidget(close, body);
    closeButton->setObjectName("Close");
    IconButtonOptions save;
    save.icon = style()->standardIcon(QStyle::SP_DialogSaveButton);
    save.color = QColor(0xFF28A745);
    save.label = tr("Save");
    // The this-> is needed because the local options object is also called save and hides the
    // method.
    save.onTap = [this] { this->save(); };
    auto* saveButton = new IconButtonWidget(save, body);
    saveButton->setObjectName("Save");
    buttons->addWidget(closeButton);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);
    m_stack->addWidget(body);
}

void AddPaymentModal::refreshMethods() {
    m_methods->clear();
    for (const std::string& label : m_state.methodLabels())
        m_methods->addItem(QString::fromStdString(label));
    // Needs the new entries in place, as it selects by looking the text up among them.
    m_methods->setCurrentText(QString::fromStdString(m_state.selectedMethod()));
}

void AddPaymentModal::save() {
    // The lambda captures nothing and takes the dialog as a parameter, which is copied into the
    // coroutine's frame and so outlives this call. After the wait only the shared shell events are
    // used, not the dialog, which may have been accepted by then.
    auto run = [](QPointer<AddPaymentModal> self) -> QCoro::Task<void> {
        const ScreenOutcome outcome = co_await self->m_state._submitPayment();
        ShellEvents::installed().show(outcome);
    };
    // The coroutine starts right away and goes on after the returned task is dropped.
    run(this);
}
