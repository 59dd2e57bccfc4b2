/*
 * Lists expenses with their totals and lets the user add, edit or delete them. The state owns the
 * data and the form's values: its loading and expense signals lead to redraw(), while its choice
 * and form signals refill the form if it is open. The form writes the user's input straight back
 * into the state, so a refill loses nothing, and saving takes its values from there. Editing puts
 * the expense into the state first and then opens the same form that adding uses. Saving and
 * deleting are coroutines that hold the view by QPointer and check it again after each wait.
 */
#include "screens/expense/expense_view.h"

#include "screens/app_navigator.h"
#include "screens/expense/expense_delete_prompt.h"
#include "screens/home_widget/top_bar_widget.h"
#include "screens/widgets/barrier_dialog.h"
#include "screens/widgets/field_error.h"
#include "screens/widgets/icon_button_widget.h"
#include "screens/widgets/progress_ring.h"
#include "shell/route_names.h"
#include "shell/shell_events.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Page indexes of m_list, so they must keep the order in which the constructor adds its pages.
enum ListPage { loadingPage, emptyPage, tablePage };

QLabel* bold(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Wraps a label the caller keeps a pointer to: the card becomes its parent, and redraw() goes on
// changing its text. The colour is used for the title only. The value is set bold and four points
// larger, so a 9 point font becomes 13.
QFrame* summaryCard(const QColor& colour, QStyle::StandardPixmap icon, const QString& title, QLabel* value,
                    QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(card);
    auto* symbol = new QLabel(card);
    symbol->setPixmap(parent->style()->standardIcon(icon).pixmap(32));
    layout->addWidget(symbol);
    auto* texts = new QVBoxLayout();
    auto* heading = new QLabel(title, card);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    texts->addWidget(heading);
    value->setParent(card);
    QFont font = value->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 4);
    value->setFont(font);
    texts->addWidget(value);
    layout->addLayout(texts, 1);
    return card;
}

// Selects the entry holding the value, or none when the list lacks it (the
// chosen value itself is kept by the state).
void selectData(QComboBox* box, const QVariant& value) {
    box->setCurrentIndex(value.isValid() ? box->findData(value) : -1);
}

} // namespace

// An empty prompt is replaced by the password dialog over this view; a given one is used instead,
// so a deletion can be confirmed in another way. The prompt goes to the state, which is why no
// confirmation is asked in the click handler of the delete button.
ExpenseView::ExpenseView(ExpenseViewState::DeletePrompt prompt, QWidget* parent)
    : QWidget(parent), m_state(std::make_unique<ExpenseViewState>(prompt ? std::move(prompt)
                                                                         : ExpenseDeletePrompt::over(this))) {
    setObjectName("ExpenseView");
    auto* layout = new QVBoxLayout(this);
    auto* bar = new TopBarWidget(this);
    bar->setFixedHeight(80);
    layout->addWidget(bar);

    auto* heading = new QHBoxLayout();
    auto* title = bold(tr("Expense Management"), this);
    title->setObjectName("Title");
    heading->addWidget(title, 1);
    IconButtonOptions add;
    add.icon = style()->standardIcon(QStyle::SP_FileDialogNewFolder);
    add.color = QColor(0xFF0D6EFD);
    add.label = tr("Add Expense");
    // Nothing is prepared in the state here, so the form opens with the values the state holds:
    // cleared ones after a cancel, or those kept from a failed save.
    add.onTap = [this] { _showAddEditDialog(); };
    auto* addButton = new IconButtonWidget(add, this);
    addButton->setObjectName("AddExpense");
    heading->addWidget(addButton);
    layout->addLayout(heading);

    auto* cards = new QHBoxLayout();
    m_total = new QLabel(this);
    m_total->setObjectName("TotalExpenses");
    m_paid = new QLabel(this);
    m_paid->setObjectName("Paid");
    m_pending = new QLabel(this);
    m_pending->setObjectName("Pending");
    cards->addWidget(summaryCard(QColor(0xFF0D6EFD), QStyle::SP_FileDialogDetailedView, tr("Total Expenses"),
                                 m_total, this));
    cards->addWidget(summaryCard(QColor(0xFF28A745), QStyle::SP_DialogApplyButton, tr("Paid"), m_paid, this));
    cards->addWidget(
        summaryCard(QColor(0xFFFD7E14), QStyle::SP_BrowserReload, tr("Pending"), m_pending, this));
    layout->addLayout(cards);

    auto* listCard = new QFrame(this);
    listCard->setFrameShape(QFrame::StyledPanel);
    auto* listLayout = new QVBoxLayout(listCard);
    listLayout->addWidget(bold(tr("Expenses"), listCard));
    // Switches between spinner, empty notice and table, added in the order of ListPage.
    m_list = new QStackedWidget(listCard);
    auto* loading = new QWidget(m_list);
    (new QVBoxLayout(loading))
        ->addWidget(new ProgressRing(40, 4, QColor(0xFF05549B), loading), 0, Qt::AlignCenter);
    m_list->addWidget(loading);
    auto* empty = new QWidget(m_list);
    auto* emptyLayout = new QVBoxLayout(empty);
    auto* receipt = new QLabel(empty);
    receipt->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(48));
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(receipt, 0, Qt::AlignCenter);
    auto* none = new QLabel(tr("No expenses found"), empty);
    none->setObjectName("NoExpenses");
    emptyLayout->addWidget(none, 0, Qt::AlignCenter);
    auto* addNew = new QPushButton(tr("Add New Expense"), empty);
    addNew->setObjectName("AddNewExpense");
    addNew->setFlat(true);
    connect(addNew, &QPushButton::clicked, this, [this] { _showAddEditDialog(); });
    emptyLayout->addWidget(addNew, 0, Qt::AlignCenter);
    emptyLayout->addStretch(1);
    m_list->addWidget(empty);
    // The seven columns must match the headings below and the cells set in fillTable().
    m_table = new QTableWidget(0, 7, m_list);
    m_table->setObjectName("ExpensesTable");
    m_table->setHorizontalHeaderLabels(
        {tr("ID"), tr("Ref No"), tr("Amount"), tr("Date"), tr("Category"), tr("Status"), tr("Actions")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_list->addWidget(m_table);
    listLayout->addWidget(m_list, 1);
    layout->addWidget(listCard, 1);

    // A change of loading or of the expenses redraws cards and list alike, since the totals and
    // the list come from the same state.
    connect(m_state.get(), &ExpenseViewState::loadingChanged, this, &ExpenseView::redraw);
    connect(m_state.get(), &ExpenseViewState::expensesChanged, this, &ExpenseView::redraw);
    // The choices may arrive while the form is already open. Its boxes are then refilled, and a
    // value chosen earlier is selected once its entry exists.
    connect(m_state.get(), &ExpenseViewState::choicesChanged, this, [this] {
        if (m_form)
            fillForm();
    });
    connect(m_state.get(), &ExpenseViewState::formChanged, this, [this] {
        if (m_form)
            fillForm();
    });
    // Shows the state as it is before open() starts its work; what changes later comes through the
    // signals connected above.
    redraw();
    m_state->open();
}

BarrierDialog* ExpenseView::formDialog() const {
    return m_form;
}

// The route's arguments are ignored, and the view is built with the constructor's defaults.
void ExpenseView::registerRoute() {
    AppNavigator::registerRoute(RouteNames::expenseView,
                                [](const Json&) -> QWidget* { return new ExpenseView(); });
}

void ExpenseView::tell(const ScreenOutcome& outcome) {
    ShellEvents::installed().show(outcome);
}

// The cards are updated even while loading; the table is filled only when there are expenses to
// show, and before its page is brought to the front.
void ExpenseView::redraw() {
    m_total->setText(QString::fromStdString(m_state->totalText()));
    m_paid->setText(QString::number(m_state->paidCount()));
    m_pending->setText(QString::number(m_state->pendingCount()));
    if (m_state->isLoading())
        m_list->setCurrentIndex(loadingPage);
    else if (m_state->expenses().empty())
        m_list->setCurrentIndex(emptyPage);
    else {
        fillTable();
        m_list->setCurrentIndex(tablePage);
    }
}

// Rebuilds all rows. Items and cell widgets set on a cell replace and delete the earlier ones, so
// the buttons of the previous fill are gone afterwards.
void ExpenseView::fillTable() {
    const auto& expenses = m_state->expenses();
    m_table->setRowCount(int(expenses.size()));
    for (int row = 0; row < int(expenses.size()); ++row) {
        const ExpenseModel& e = expenses[size_t(row)];
        // Enabled only, so a cell can be neither selected nor edited in place; changes go through
        // the form.
        auto item = [](const QString& text) {
            auto* cell = new QTableWidgetItem(text);
            cell->setFlags(Qt::ItemIsEnabled);
            return cell;
        };
        m_table->setItem(row, 0, item(QString::number(e.id)));
        // A missing reference shows as "-". The tooltip repeats the text, as a long one may be cut
        // off by the column.
        auto* ref = item(e.refNo ? QString::fromStdString(*e.refNo) : QStringLiteral("-"));
        ref->setToolTip(ref->text());
        m_table->setItem(row, 1, ref);
        // A missing total is shown as zero, not as an empty cell.
        auto* amount =
            item(QStringLiteral("QR ") + QString::fromStdString(JsonUtil::fixed2(e.finalTotal.value_or(0))));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont font = amount->font();
        font.setBold(true);
        amount->setFont(font);
        m_table->setItem(row, 2, amount);
        m_table->setItem(row, 3, item(QString::fromStdString(ExpenseViewState::dateText(e.transactionDate))));
        m_table->setItem(row, 4, item(QString::fromStdString(m_state->categoryName(e.expenseCategoryId))));
        // Letter case does not matter, so "Paid" and "PAID" both give the green chip. Any other
        // status is red, and so is a missing one, which reads "N/A". The chip shows the status in
        // its own spelling.
        const bool paid = e.paymentStatus && QString::fromStdString(*e.paymentStatus).toLower() == "paid";
        auto* chip =
            new QLabel(e.paymentStatus ? QString::fromStdString(*e.paymentStatus) : QStringLiteral("N/A"));
        chip->setObjectName(QStringLiteral("Status%1").arg(e.id));
        // Keeps the decision readable on the widget without comparing its style sheet.
        chip->setProperty("paid", paid);
        chip->setStyleSheet(paid
                                ? "color: white; background: #28a745; border-radius: 8px; padding: 2px 8px;"
                                : "color: white; background: #dc3545; border-radius: 8px; padding: 2px 8px;");
        m_table->setCellWidget(row, 5, chip);
        // Made without a parent, like the chip: setCellWidget() hands it to the table, which
        // deletes it with the cell.
        auto* actions = new QWidget();
        auto* actionsLayout = new QHBoxLayout(actions);
        actionsLayout->setContentsMargins(0, 0, 0, 0);
        auto* edit = new QToolButton(actions);
        edit->setObjectName(QStringLiteral("Edit%1").arg(e.id));
        edit->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        edit->setToolTip(tr("Edit"));
        edit->setStyleSheet("color: #28a745;");
        // The handlers keep the id, not the reference: e points into the state's list, which may
        // have been replaced by the time of the click.
        const long long id = e.id;
        // The order matters: the dialog is filled from the state while it is being built, so the
        // expense must be loaded into the state first.
        connect(edit, &QToolButton::clicked, this, [this, id] {
            m_state->_editExpense(id);
            _showAddEditDialog();
        });
        auto* remove = new QToolButton(actions);
        remove->setObjectName(QStringLiteral("Delete%1").arg(e.id));
        remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
        remove->setToolTip(tr("Delete"));
        remove->setStyleSheet("color: #dc3545;");
        connect(remove, &QToolButton::clicked, this, [this, id] {
            // Captures nothing and takes its values as parameters, which live in the coroutine's
            // frame. So it carries on even if the table is refilled during the wait and the
            // clicked button is deleted.
            auto run = [](QPointer<ExpenseView> self, long long expenseId) -> QCoro::Task<void> {
                const ScreenOutcome outcome = co_await self->m_state->_deleteExpense(expenseId);
                // The view may have been closed while the deletion was under way; the outcome is
                // then not shown.
                if (self)
                    self->tell(outcome);
            };
            run(this, id);
        });
        actionsLayout->addWidget(edit);
        actionsLayout->addWidget(remove);
        m_table->setCellWidget(row, 6, actions);
    }
}

// Builds the form anew for each use, for adding and editing alike; which of the two it is follows
// from the state's isEditing(). While a form is open a further call does nothing.
void ExpenseView::_showAddEditDialog() {
    if (m_form)
        return;
    m_form = new BarrierDialog(this);
    m_form->setObjectName("ExpenseForm");
    // The form deletes itself when it finishes, along with its fields, so the field pointers are
    // good only while it is open.
    m_form->setAttribute(Qt::WA_DeleteOnClose);
    auto* panel = m_form->panel();
    auto* layout = new QVBoxLayout(panel);
    auto* top = new QHBoxLayout();
    m_formHeading = bold(QString(), panel);
    m_formHeading->setObjectName("FormHeading");
    top->addWidget(m_formHeading, 1);
    auto* close = new QToolButton(panel);
    close->setObjectName("CloseForm");
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    close->setToolTip(tr("Close"));
    // Ends in the rejected signal, as Cancel does, and so clears the form's values in the state.
    connect(close, &QToolButton::clicked, m_form, &QDialog::reject);
    top->addWidget(close);
    layout->addLayout(top);

    // Adds a bold label and the input below it, so the order of these calls is the order on
    // screen.
    auto field = [layout, panel](const QString& label, QWidget* input) {
        layout->addWidget(bold(label, panel));
        layout->addWidget(input);
    };
    m_location = new QComboBox(panel);
    m_location->setObjectName("Location");
    field(tr("Location"), m_location);
    m_category = new QComboBox(panel);
    m_category->setObjectName("ExpenseCategory");
    field(tr("Expense Category"), m_category);
    // The currency sits in a label beside the field, so it never becomes part of the amount text.
    auto* amountRow = new QWidget(panel);
    auto* amountLayout = new QHBoxLayout(amountRow);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    amountLayout->addWidget(new QLabel(QStringLiteral("QR "), amountRow));
    m_amount = new QLineEdit(amountRow);
    m_amount->setObjectName("Amount");
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amountLayout->addWidget(m_amount, 1);
    field(tr("Amount"), amountRow);
    // Added right after the amount row, so the reason stands directly under the field it is about.
    m_amountError = FieldError::label(panel, QStringLiteral("Amount"));
    layout->addWidget(m_amountError);
    m_method = new QComboBox(panel);
    m_method->setObjectName("PaymentMethod");
    field(tr("Payment Method"), m_method);
    m_reference = new QLineEdit(panel);
    m_reference->setObjectName("ReferenceNo");
    field(tr("Reference No"), m_reference);
    m_note = new QPlainTextEdit(panel);
    m_note->setObjectName("ExpenseNote");
    // Three lines of text plus 16 pixels: a line spacing of 20 gives 3 * 20 + 16 = 76.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 16);
    field(tr("Expense Note"), m_note);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr("Cancel"), panel);
    cancel->setObjectName("Cancel");
    cancel->setFlat(true);
    cancel->setStyleSheet("color: red;");
    connect(cancel, &QPushButton::clicked, m_form, &QDialog::reject);
    m_save = new QPushButton(panel);
    m_save->setObjectName("SaveExpense");
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    // All three boxes use activated, which only the user's choice sends. With currentIndexChanged,
    // clearing and refilling a box in fillForm() would overwrite the chosen value with the first
    // entry. Location and category are kept as text, the method as a number, matching the item
    // data set there.
    connect(m_location, &QComboBox::activated, this,
            [this](int i) { m_state->chosenLocation = m_location->itemData(i).toString().toStdString(); });
    connect(m_category, &QComboBox::activated, this,
            [this](int i) { m_state->chosenCategory = m_category->itemData(i).toString().toStdString(); });
    connect(m_method, &QComboBox::activated, this,
            [this](int i) { m_state->chosenPaymentMethod = m_method->itemData(i).toLongLong(); });
    // Sent for typing only, so setText() in fillForm() does not come back as an edit.
    connect(m_amount, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_state->amountText = t.toStdString(); });
    connect(m_reference, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_state->referenceText = t.toStdString(); });
    // This field has no signal for typing alone: textChanged also follows setPlainText(), which
    // then merely writes the same note back to the state.
    connect(m_note, &QPlainTextEdit::textChanged, this,
            [this] { m_state->noteText = m_note->toPlainText().toStdString(); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        // A second click while a save is under way is dropped, so the expense is not sent twice.
        if (m_state->isSaving())
            return;
        auto run = [](QPointer<ExpenseView> self) -> QCoro::Task<void> {
            const ScreenOutcome outcome = co_await self->m_state->save();
            // The view may be gone after the wait, and its state with it, so nothing of either is
            // touched then.
            if (!self)
                co_return;
            // Told before the form closes, whether the save worked or not. Apart from a refused
            // amount, either result ends in accept(), which sends no rejected signal and so does
            // not clear the state. The form is tested too, as it may have been cancelled during
            // the wait.
            self->tell(outcome);
            // A refused amount keeps the form open with the reason under it.
            if (self->m_form && !self->m_state->amountError())
                self->m_form->accept();
        };
        run(this);
    });
    // Cancel, the cross and a click outside all clear the form; a finished
    // save has cleared it already or keeps the values of a failed one.
    connect(m_form, &QDialog::rejected, this, [this] { m_state->_clearForm(); });
    // The error label is the context, so the connection ends when the form is deleted. Tied to the
    // view, one more would be left behind by each form opened.
    connect(m_state.get(), &ExpenseViewState::amountErrorChanged, m_amountError,
            [this] { FieldError::show(m_amountError, m_state->amountError()); });
    // Shows a reason the state already holds, for which no new signal would come.
    FieldError::show(m_amountError, m_state->amountError());
    // Only now, as it writes into every field built above.
    fillForm();
    // Returns at once; what follows runs from the form's signals.
    m_form->open();
}

// Copies the state into the open form and is called on opening and after each change of choices or
// form values. It needs all fields to exist, so callers check m_form first or have just built it.
void ExpenseView::fillForm() {
    const bool editing = m_state->isEditing();
    m_formHeading->setText(editing ? tr("Edit Expense") : tr("Add Expense"));
    m_save->setText(editing ? tr("Update Expense") : tr("Add Expense"));
    m_location->clear();
    // The id is stored as text, since that is how the state keeps the chosen location; the lookup
    // below compares like with like.
    for (const BusinessLocation& l : m_state->businessLocations())
        m_location->addItem(QString::fromStdString(l.name), QString::number(l.id.value_or(0)));
    // The first entry added becomes current by itself, so with nothing chosen the selection must
    // be taken off again. With "3" chosen and the list still empty nothing is selected; once an
    // entry with id 3 arrives, the next refill selects it.
    selectData(m_location, m_state->chosenLocation
                               ? QVariant(QString::fromStdString(*m_state->chosenLocation))
                               : QVariant());
    m_category->clear();
    for (const ExpenseCategory& c : m_state->expenseCategories())
        m_category->addItem(QString::fromStdString(c.name), QString::number(c.id.value_or(0)));
    selectData(m_category, m_state->chosenCategory
                               ? QVariant(QString::fromStdString(*m_state->chosenCategory))
                               : QVariant());
    // Here the id stays a number, as the chosen method is one.
    m_method->clear();
    for (const PaymentMethod& m : m_state->paymentMethods())
        m_method->addItem(QString::fromStdString(m.label), QVariant::fromValue(m.id.value_or(0)));
    selectData(m_method, m_state->chosenPaymentMethod ? QVariant::fromValue(*m_state->chosenPaymentMethod)
                                                      : QVariant());
    // The state already has everything typed so far, so a refill in the middle of typing puts the
    // same text back.
    m_amount->setText(QString::fromStdString(m_state->amountText));
    m_reference->setText(QString::fromStdString(m_state->referenceText));
    const QString note = QString::fromStdString(m_state->noteText);
    // Setting the text moves the cursor to the start and drops the undo history, so an unchanged
    // note is left alone.
    if (m_note->toPlainText() != note)
        m_note->setPlainText(note);
}
