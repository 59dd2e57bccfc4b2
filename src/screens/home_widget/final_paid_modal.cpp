/*
 * Lays out the payment dialog in two panes and keeps it in step with a FinalPaidModalState, which
 * holds the payment. Buttons, keypad presses and the cashier's edits go to the state; its changed
 * signal runs refresh(), which copies the figures, the field texts and the chosen method back into
 * the widgets. Confirm runs as a coroutine on the state, and its outcome decides between a notice,
 * a refusal line and closing. The flag m_handedOn, set before the dialog closes itself, tells the
 * finished handler whether dismissed() is due.
 */
#include "screens/home_widget/final_paid_modal.h"

#include "helpers/json.h"
#include "helpers/language.h"
#include "screens/home_widget/dialog_keys.h"
#include "screens/home_widget/keypad.h"
#include "screens/home_widget/print_question_dialog.h"
#include "screens/home_widget/summary_row.h"
#include "screens/widgets/answer_unknown_question.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/outside_click_closer.h"
#include "screens/widgets/screen_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

// A field with its label above it.
QWidget* labelled(const QString& icon, const QString& label, QLineEdit* field, QWidget* parent) {
    // Adding the field to the column makes the box its parent, whatever parent it was built with,
    // so hiding the box hides label and field together.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(icon + QStringLiteral(" ") + label, box));
    column->addWidget(field);
    return box;
}

} // namespace

FinalPaidModal::FinalPaidModal(PaymentDialog::Sale sale, FinalPaidModalState::Collaborators with,
                               QWidget* parent)
    : QDialog(parent) {
    setObjectName("FinalPaidModal");
    setWindowTitle(word("confirmInvoice"));
    setMinimumWidth(1000);
    // Questions the caller left out are filled in here, before the collaborators are moved into
    // the state; the caller's own are kept. The lambdas hold a QPointer, so one that runs after
    // the dialog is gone sees null and not a dangling pointer.
    if (!with.askPrint) {
        QPointer<FinalPaidModal> self(this);
        with.askPrint = [self]() { return PrintQuestionDialog::ask(self.data()); };
    }
    if (!with.askSendAnyway) {
        QPointer<QWidget> self(this);
        with.askSendAnyway = [self](std::string question) {
            return AnswerUnknownQuestion::ask(self, std::move(question));
        };
    }
    m_state = new FinalPaidModalState(std::move(sale), std::move(with), this);

    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(word("confirmInvoice"), this);
    title->setObjectName("confirmInvoice");
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(20);
    title->setFont(titleFont);
    column->addWidget(title);
    auto* panes = new QHBoxLayout();
    column->addLayout(panes, 1);

    // Left pane: what is owed and the method.
    auto* left = new QVBoxLayout();
    panes->addLayout(left, 8);
    const QColor dark(0x33, 0x33, 0x33);
    m_receivable = new SummaryRow(word("amountReceivable"), {}, dark, false, this);
    m_receivable->setObjectName("amountReceivable");
    m_discount = new SummaryRow(word("discountAmount"), {}, QColor(0xC6, 0x28, 0x28), false, this);
    m_discount->setObjectName("discountAmount");
    m_serviceCharge = new SummaryRow(word("serviceCharge"), {}, dark, false, this);
    m_serviceCharge->setObjectName("serviceCharge");
    m_total = new SummaryRow(word("total"), {}, QColor(0x2E, 0x7D, 0x32), true, this);
    m_total->setObjectName("total");
    left->addWidget(m_receivable);
    left->addWidget(m_discount);
    left->addWidget(m_serviceCharge);
    left->addWidget(divider(this));
    left->addWidget(m_total);
    auto* heading = new QLabel(word("selectPaymentMethod"), this);
    heading->setObjectName("selectPaymentMethod");
    left->addWidget(heading);
    auto* methods = new QHBoxLayout();
    left->addLayout(methods);
    const std::pair<const char*, const char*> choices[] = {{"cash", PaymentDialog::cash},
                                                           {"card", PaymentDialog::card},
                                                           {"cashCard", PaymentDialog::cashAndCard},
                                                           {"RewardGiftButton", PaymentDialog::reward}};
    for (const auto& [key, method] : choices) {
        // The std::string copy makes the comparison with PaymentDialog::reward go by content, and
        // gives the lambda a value of its own that outlasts the loop.
        const std::string chosen = method;
        AppButtonOptions options;
        options.label = word(key);
        options.type = ButtonType::secondary;
        if (chosen == PaymentDialog::reward)
            options.onPressed = [this]() { m_state->chooseReward(); };
        else
            options.onPressed = [this, chosen]() { m_state->chooseMethod(chosen); };
        auto* button = new AppButton(options, this);
        button->setObjectName(key);
        methods->addWidget(button);
        // Keyed by the method, not by the button's word key, because refresh() compares it with
        // payment.method(): the "cashCard" button is found under PaymentDialog::cashAndCard.
        m_methods[chosen] = button;
    }
    methods->addStretch(1);
    left->addStretch(1);

    // Right pane: quick amounts, fields, keypad, Confirm.
    auto* right = new QVBoxLayout();
    panes->addLayout(right, 5);
    auto* quick = new QHBoxLayout();
    auto* full =
        new AppButton({word("fullPayment"), [this]() { m_state->fullPayment(); }, ButtonType::success}, this);
    full->setObjectName("fullPayment");
    auto* due = new AppButton({word("fullDue"), [this]() { m_state->fullDue(); }, ButtonType::warning}, this);
    due->setObjectName("fullDue");
    quick->addWidget(full);
    quick->addWidget(due);
    right->addLayout(quick);

    auto* fields = new QHBoxLayout();
    m_amount = new QLineEdit(this);
    m_amount->setObjectName("AmountField");
    m_card = new QLineEdit(this);
    m_card->setObjectName("CardField");
    fields->addWidget(labelled(QStringLiteral("💵"), word("cash"), m_amount, this));
    m_cardBox = labelled(QStringLiteral("💳"), word("card"), m_card, this);
    fields->addWidget(m_cardBox);
    m_change = new SummaryRow(word("change"), {}, QColor(0x15, 0x65, 0xC0), true, this);
    m_change->setObjectName("change");
    fields->addWidget(m_change);
    right->addLayout(fields);
    m_refusal = new QLabel(this);
    m_refusal->setObjectName("PaymentRefusal");
    m_refusal->setStyleSheet("color: #C62828;");
    m_refusal->hide();
    right->addWidget(m_refusal);
    // Only the cashier's own edits count (textEdited): the texts the dialog
    // writes itself must not complement each other.
    connect(m_amount, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state->typeAmount(text.toStdString()); });
    connect(m_card, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state->typeCard(text.toStdString()); });

    // A press does not touch the fields: the state takes the key, and the new text comes back
    // through refresh().
    right->addWidget(new Keypad([this](const std::string& key) { m_state->pressKey(key); }, this));
    // A click handler cannot await, so the task goes to QCoro::connect with an empty continuation;
    // confirm() acts on the outcome itself.
    auto* confirmButton = new AppButton(
        {word("confirm"), [this]() { QCoro::connect(confirm(), this, [] {}); }, ButtonType::success}, this);
    confirmButton->setObjectName("confirm");
    right->addWidget(confirmButton);

    connect(m_state, &FinalPaidModalState::changed, this, &FinalPaidModal::refresh);
    // QDialog emits finished on accept as well as on reject, so the result alone is not used:
    // m_handedOn separates a finished hand-over from a plain closing.
    connect(this, &QDialog::finished, this, [this]() {
        if (!m_handedOn)
            emit dismissed();
    });
    new OutsideClickCloser(this);
    new DialogKeys(this, m_amount);
    // Must stay after the widgets are built, since it reaches through their pointers. It fills the
    // rows created with empty values and settles whether the card box shows before the dialog is
    // first seen.
    refresh();
}

void FinalPaidModal::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The panel draws its own edge: a window system may put no frame round
    // the dialog, and the payment pane beneath its right half is as white as
    // the panel, which then seems to end where the cart lines begin.
    QPainter painter(this);
    painter.setPen(QPen(edgeColour, edgeWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the rectangle moves in by half the width or the outer half
    // would be clipped. With edgeWidth 2 in a dialog 1000 wide, the path runs from x = 1 to x =
    // 999 and the stroke covers 0 to 2 and 998 to 1000.
    const qreal half = edgeWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

void FinalPaidModal::refresh() {
    const PaymentDialog& payment = m_state->payment();
    const PaymentDialog::Sale& sale = payment.sale();
    m_receivable->setValue(amount(payment.amountReceivable()));
    m_discount->setValue(amount(sale.discount));
    m_serviceCharge->setValue(amount(sale.serviceCharge));
    m_total->setValue(amount(sale.finalTotal));
    m_change->setValue(amount(payment.change()));
    for (auto& [method, button] : m_methods)
        button->setType(method == payment.method() ? ButtonType::primary : ButtonType::secondary);
    const QString amountText = QString::fromStdString(payment.amountText());
    // Written only when different: setText() moves the cursor to the end, which would disturb a
    // cashier editing in the middle of the text.
    if (m_amount->text() != amountText)
        m_amount->setText(amountText);
    const QString cardText = QString::fromStdString(payment.cardText());
    if (m_card->text() != cardText)
        m_card->setText(cardText);
    m_cardBox->setVisible(payment.method() == PaymentDialog::cashAndCard);
    // Only hides the label. Showing it is left to confirm(), so a refusal appears in answer to
    // Confirm and goes once the payment no longer holds one.
    if (!payment.refusal())
        m_refusal->hide();
}

QCoro::Task<void> FinalPaidModal::confirm() {
    QPointer<FinalPaidModal> self(this);
    const FinalPaidModalState::Confirmed outcome = co_await m_state->confirm();
    // The dialog may be destroyed while the state is awaited; past this point members are read, so
    // a coroutine that wakes without its dialog has to end here.
    if (!self)
        co_return;
    // An insufficient or refused payment leaves the dialog open for the cashier to correct. An
    // outcome matching none of the branches changes nothing here.
    if (outcome == FinalPaidModalState::Confirmed::insufficient) {
        showInsufficient();
    } else if (outcome == FinalPaidModalState::Confirmed::refused) {
        m_refusal->setText(QString::fromStdString(m_state->payment().refusal().value_or("")));
        m_refusal->show();
    } else if (outcome == FinalPaidModalState::Confirmed::handedOn) {
        // Set before accept(), which emits finished synchronously: the other way round, the
        // handler would still read false and emit dismissed() for a sale that was handed on.
        m_handedOn = true;
        // The dialog can have been closed during the wait; accept() on a hidden one would emit
        // finished a second time.
        if (isVisible())
            accept();
    }
}

void FinalPaidModal::showInsufficient() {
    auto* box = new QDialog(this);
    box->setObjectName("InsufficientPaymentDialog");
    box->setWindowTitle(insufficientTitle);
    // The box deletes itself once closed, by OK or otherwise, so no pointer to it is kept.
    box->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(box);
    auto* title = new QLabel(insufficientTitle, box);
    title->setObjectName("InsufficientPaymentTitle");
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto* text = new QLabel(insufficientText, box);
    text->setObjectName("InsufficientPaymentText");
    column->addWidget(text);
    auto* ok = new QPushButton("OK", box);
    ok->setObjectName("OK");
    column->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, box, &QDialog::accept);
    // open() returns at once, unlike exec(), so no nested event loop runs inside the confirm()
    // coroutine; the box is modal to the payment dialog, which stays open beneath it.
    box->open();
}
