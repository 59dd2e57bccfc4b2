/*
 * Shows the sale's totals and passes the cashier's input to an AmountInputWidgetState, which holds
 * the values and decides which controls are visible. Edits and clicks call the state, its changed
 * signal runs refresh(), and refresh() rewrites the widgets from the state. The state also asks
 * for the payment and contact dialogs by signal; they are opened here without blocking, and report
 * their dismissal straight back to the state. The constructor must build the widgets and connect
 * the signals before it starts the state.
 */
#include "screens/home_widget/amount_input_widget.h"

#include "helpers/json.h"
#include "helpers/language.h"
#include "screens/home_widget/contact_info_modal.h"
#include "screens/home_widget/final_paid_modal.h"
#include "screens/home_widget/print_question_dialog.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/message_bar.h"
#include "screens/widgets/screen_text.h"
#include "state/home_widget/contact_info_modal_state.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* bold(const QString& text, int pixels, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(pixels);
    label->setFont(font);
    return label;
}

// setText() moves the cursor to the end, so it is skipped when the text already matches. Typing a
// 5 between the digits of "12" gives "152"; if the state holds "152" too, the cursor stays behind
// the 5.
void setTextKeepingCursor(QLineEdit* field, const std::string& text) {
    const QString wanted = QString::fromStdString(text);
    if (field->text() != wanted)
        field->setText(wanted);
}

// Each row carries its entry's id as item data, which the activated handlers read back. The shown
// value is a position in the list, so rows and list must keep the same order. With no value the
// index is -1, which selects nothing and lets the placeholder show. Setting the index here does
// not emit activated, so a refresh is not taken for the cashier's choice.
template <typename T, typename Name>
void fillSelector(QComboBox* box, const std::vector<T>& list, std::optional<size_t> shown, Name name) {
    if (box->count() != static_cast<int>(list.size())) {
        box->clear();
        for (const T& entry : list)
            box->addItem(QString::fromStdString(name(entry)), QVariant::fromValue<qlonglong>(entry.id));
    }
    box->setCurrentIndex(shown ? static_cast<int>(*shown) : -1);
}

} // namespace

// m_givenAskPrint is copied before the body runs, so it keeps the caller's question, or stays
// empty, even when a default is filled in below.
AmountInputWidget::AmountInputWidget(SaleSession& session, AmountInputWidgetState::Collaborators with,
                                     QWidget* parent)
    : QWidget(parent), m_givenAskPrint(with.askPrint) {
    setObjectName("AmountInputWidget");
    // The question is asked over whichever window asks it, so only a given
    // one is passed on to the payment dialog.
    if (!with.askPrint) {
        // The guarded pointer turns null if the panel is destroyed before the question is asked,
        // where a plain captured pointer would dangle.
        QPointer<AmountInputWidget> self(this);
        with.askPrint = [self]() { return PrintQuestionDialog::ask(self.data()); };
    }
    // The collaborators are moved from here, so they must not be read after this line.
    m_state = new AmountInputWidgetState(session, std::move(with), this);

    auto* column = new QVBoxLayout(this);
    auto* subTotalRow = new QHBoxLayout();
    subTotalRow->addWidget(bold(word("SubTotal"), 16, this));
    subTotalRow->addStretch(1);
    m_subTotal = bold({}, 16, this);
    m_subTotal->setObjectName("SubTotal");
    subTotalRow->addWidget(m_subTotal);
    column->addLayout(subTotalRow);

    auto* middle = new QHBoxLayout();
    auto* counts = new QVBoxLayout();
    m_items = new QLabel(this);
    m_items->setObjectName("Items");
    m_quantity = new QLabel(this);
    m_quantity->setObjectName("Quantity");
    counts->addWidget(m_items);
    counts->addWidget(m_quantity);
    counts->addStretch(1);
    middle->addLayout(counts);

    auto* controls = new QVBoxLayout();
    // The discount controls share one container so that refresh() can show or hide them in a
    // single call. The refusal label stays outside it and has its own visibility.
    m_discountBox = new QWidget(this);
    auto* discountRow = new QHBoxLayout(m_discountBox);
    discountRow->setContentsMargins(0, 0, 0, 0);
    m_discountIcon = new QLabel(m_discountBox);
    m_discountIcon->setObjectName("DiscountIcon");
    m_discount = new QLineEdit(m_discountBox);
    m_discount->setObjectName("Discount");
    m_discount->setPlaceholderText(word("Discount"));
    m_fixed = new QToolButton(m_discountBox);
    m_fixed->setObjectName("DiscountTypeFixed");
    m_fixed->setText(QStringLiteral("﷼"));
    // The two type buttons are in no button group; refresh() checks one and unchecks the other
    // from the state's discount type.
    m_fixed->setCheckable(true);
    m_fixed->setToolTip("fixed");
    m_percentage = new QToolButton(m_discountBox);
    m_percentage->setObjectName("DiscountTypePercentage");
    m_percentage->setText(QStringLiteral("%"));
    m_percentage->setCheckable(true);
    m_percentage->setToolTip("percentage");
    discountRow->addWidget(m_discountIcon);
    discountRow->addWidget(m_discount, 1);
    discountRow->addWidget(m_fixed);
    discountRow->addWidget(m_percentage);
    controls->addWidget(m_discountBox);
    const QString refusalStyle = QStringLiteral("color: #C62828;");
    m_discountRefusal = new QLabel(this);
    m_discountRefusal->setObjectName("DiscountRefusal");
    m_discountRefusal->setStyleSheet(refusalStyle);
    controls->addWidget(m_discountRefusal);

    auto* serviceRow = new QHBoxLayout();
    m_charge = new QLineEdit(this);
    m_charge->setObjectName("Charge");
    m_charge->setPlaceholderText(word("Charge"));
    m_transactionNo = new QLineEdit(this);
    m_transactionNo->setObjectName("Enter Trans No");
    m_transactionNo->setPlaceholderText("Enter Trans No");
    m_waiter = new QComboBox(this);
    m_waiter->setObjectName("Waiter");
    m_waiter->setPlaceholderText(word("Waiter"));
    m_table = new QComboBox(this);
    m_table->setObjectName("Table");
    m_table->setPlaceholderText(word("Table"));
    serviceRow->addWidget(m_charge);
    serviceRow->addWidget(m_transactionNo);
    serviceRow->addWidget(m_waiter);
    serviceRow->addWidget(m_table);
    controls->addLayout(serviceRow);
    m_chargeRefusal = new QLabel(this);
    m_chargeRefusal->setObjectName("ChargeRefusal");
    m_chargeRefusal->setStyleSheet(refusalStyle);
    controls->addWidget(m_chargeRefusal);
    middle->addLayout(controls, 1);
    column->addLayout(middle);

    auto* finalRow = new QHBoxLayout();
    auto* finalTitle = bold(word("FinalTotal"), 18, this);
    finalRow->addWidget(finalTitle);
    finalRow->addStretch(1);
    m_finalTotal = bold({}, 18, this);
    m_finalTotal->setObjectName("FinalTotal");
    finalRow->addWidget(m_finalTotal);
    column->addLayout(finalRow);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    AppButtonOptions clear{word("Clear"), [this]() { m_state->clear(); }, ButtonType::danger};
    clear.size = ButtonSize::lg;
    auto* clearButton = new AppButton(clear, this);
    clearButton->setObjectName("Clear");
    // payNow() returns a QCoro task, so the click handler returns without waiting for the payment
    // to end. The empty callback means nothing more is done here at that point. placeOrder() below
    // is run the same way.
    AppButtonOptions payNow{word("paid"), [this]() { QCoro::connect(m_state->payNow(), this, [] {}); },
                            ButtonType::success};
    payNow.size = ButtonSize::lg;
    m_payNow = new AppButton(payNow, this);
    m_payNow->setObjectName("paid");
    AppButtonOptions placeOrder{word("placeOrder"),
                                [this]() { QCoro::connect(m_state->placeOrder(), this, [] {}); },
                                ButtonType::warning};
    placeOrder.size = ButtonSize::lg;
    m_placeOrder = new AppButton(placeOrder, this);
    m_placeOrder->setObjectName("placeOrder");
    // A tap on them leaves the keyboard where it was: after a refused "Pay
    // Now" or a "Clear", the next scan is rung up, never typed into a button.
    for (QWidget* button : std::initializer_list<QWidget*>{clearButton, m_payNow, m_placeOrder})
        button->setFocusPolicy(Qt::TabFocus);
    buttons->addWidget(clearButton);
    buttons->addWidget(m_payNow);
    buttons->addWidget(m_placeOrder);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // What the cashier reads and presses next: a message shows above it.
    for (QWidget* kept :
         std::initializer_list<QWidget*>{finalTitle, m_finalTotal, clearButton, m_payNow, m_placeOrder})
        MessageBar::keepClear(kept);

    // textEdited reports only the user's typing, so the setText() calls made by refresh() do not
    // come back as edits and cannot start a loop.
    connect(m_discount, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state->editDiscount(text.toStdString()); });
    connect(m_charge, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state->editCharge(text.toStdString()); });
    connect(m_transactionNo, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state->editTransactionNo(text.toStdString()); });
    // clicked is used rather than toggled because the setChecked() calls in refresh() would emit
    // toggled and choose a type again.
    connect(m_fixed, &QToolButton::clicked, this, [this]() { m_state->chooseDiscountType("fixed"); });
    connect(m_percentage, &QToolButton::clicked, this,
            [this]() { m_state->chooseDiscountType("percentage"); });
    // activated passes a row number, and the row's stored id is what the state receives. It fires
    // only when the user picks an entry, even if that entry is already the current one.
    connect(m_waiter, &QComboBox::activated, this,
            [this](int index) { m_state->chooseWaiter(m_waiter->itemData(index).toLongLong()); });
    connect(m_table, &QComboBox::activated, this,
            [this](int index) { m_state->chooseTable(m_table->itemData(index).toLongLong()); });
    connect(m_state, &AmountInputWidgetState::changed, this, &AmountInputWidget::refresh);
    connect(m_state, &AmountInputWidgetState::paymentDialogRequested, this,
            &AmountInputWidget::openPaymentDialog);
    connect(m_state, &AmountInputWidgetState::contactInfoRequested, this,
            &AmountInputWidget::openContactInfo);

    // Started after the connections, so that a signal sent during start() finds its handler. The
    // refresh() that follows fills the widgets even if start() sent none.
    m_state->start();
    refresh();
}

// Compares pointers, so null gives false, and so does the transaction number field.
bool AmountInputWidget::isAmountField(const QWidget* widget) const {
    return widget == m_discount || widget == m_charge;
}

// Redraws the whole panel from the state on each change, so it needs every widget to exist
// already. It writes only to the widgets, never to the state.
void AmountInputWidget::refresh() {
    const AmountInputWidgetState& s = *m_state;
    m_subTotal->setText(amount(s.subTotal()));
    m_items->setText(QStringLiteral("🛒 ") + word("Items") + QStringLiteral(": ") +
                     QString::number(s.itemCount()));
    m_quantity->setText(QStringLiteral("📦 ") + word("Quantity") + QStringLiteral(": ") +
                        QString::fromStdString(JsonUtil::numberText(s.quantity())));
    m_discountBox->setVisible(s.showsDiscount());
    setTextKeepingCursor(m_discount, s.discountText());
    // Every type other than "fixed" is shown as a percentage: an empty type would give the % icon
    // and check the percentage button.
    const bool fixed = s.discountType() == "fixed";
    m_discountIcon->setText(fixed ? QStringLiteral("﷼") : QStringLiteral("%"));
    m_fixed->setChecked(fixed);
    m_percentage->setChecked(!fixed);
    m_charge->setVisible(s.showsCharge());
    setTextKeepingCursor(m_charge, s.chargeText());
    // Shown empty: the number "0" stands for none typed.
    m_transactionNo->setVisible(s.showsTransactionNo());
    m_waiter->setVisible(s.showsWaiter());
    fillSelector(m_waiter, s.waiters(), s.shownWaiter(), [](const WaiterModel& w) { return w.firstName; });
    m_table->setVisible(s.showsTable());
    fillSelector(m_table, s.tables(), s.shownTable(), [](const TableModel& t) { return t.name; });
    m_finalTotal->setText(amount(s.totals().finalTotal));
    using Field = FinalTotal::Refusal::Field;
    const auto& refusal = s.refusal();
    // A refusal names a single field, so at most one of the two labels shows. When the charge is
    // refused, the discount label is emptied and hidden in the same pass, which also removes its
    // earlier message.
    const auto showRefusal = [&](QLabel* label, Field field) {
        const bool shown = refusal && refusal->field == field;
        label->setText(shown ? QString::fromStdString(refusal->message) : QString());
        label->setVisible(shown);
    };
    showRefusal(m_discountRefusal, Field::discount);
    showRefusal(m_chargeRefusal, Field::charge);
    m_payNow->setVisible(s.showsPayNow());
    m_placeOrder->setVisible(s.showsPlaceOrder());
}

void AmountInputWidget::openPaymentDialog() {
    FinalPaidModalState::Collaborators with = m_state->paymentDialogCollaborators();
    // Replaces whatever question the state supplied with the caller's own, or with an empty one if
    // none was given. The default that asks over this panel is therefore not handed to the dialog.
    with.askPrint = m_givenAskPrint;
    auto* dialog = new FinalPaidModal(m_state->paymentSale(), std::move(with), this);
    // The panel keeps no pointer to the dialog, which deletes itself on closing. show() returns at
    // once, so the state learns of the end through dismissed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &FinalPaidModal::dismissed, m_state, &AmountInputWidgetState::checkoutDismissed);
    dialog->show();
}

// The dialog works on the modal by reference, so the modal has to outlive it.
void AmountInputWidget::openContactInfo(ContactInfoModalState* modal) {
    auto* dialog = new ContactInfoModal(*modal, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ContactInfoModal::dismissed, m_state, &AmountInputWidgetState::checkoutDismissed);
    // Ends the modal's life with the dialog's. destroyed is emitted from the QObject destructor,
    // after the dialog's own destructor has run, and deleteLater() then frees the modal from the
    // event loop.
    connect(dialog, &QObject::destroyed, modal, &QObject::deleteLater);
    dialog->show();
}
