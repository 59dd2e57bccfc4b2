/*
 * Builds the purchase form on one scrolling page: supplier, products, payment and totals. User
 * input goes into the state through signals that mostly ignore writes made by code, and the state
 * answers with signals that refill boxes, add or remove table rows and show errors and totals. A
 * purchase line is known by its key, not by its table row, because rows move up when one is
 * removed; m_cells maps each key to that line's editors. The state is opened last, after the
 * widgets, the connections and the first display are in place.
 */
#include "screens/purchase/add_purchase_screen.h"

#include "screens/app_navigator.h"
#include "screens/home_widget/top_bar_widget.h"
#include "screens/widgets/field_error.h"
#include "state/purchase/add_purchase_screen_state.h"
#include "shell/route_names.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// These are the column indexes of the lines table, 0 to 5. They have to match the order of the
// header labels and the column count of 6 set in the constructor.
enum Column { position, product, quantity, unitPrice, sellingPrice, actionsColumn };

// Makes a framed section with a bold heading. The frame is returned for placing, and its layout
// comes back through body, with the heading already in it, for the caller to add the fields.
QFrame* sectionBox(QWidget* parent, const QString& title, QVBoxLayout** body) {
    auto* box = new QFrame(parent);
    box->setFrameShape(QFrame::StyledPanel);
    *body = new QVBoxLayout(box);
    auto* heading = new QLabel(title, box);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    (*body)->addWidget(heading);
    return box;
}

// Puts a caption above a field and takes the field over. Fields can therefore be created without a
// parent, as most callers do; the holder owns them from here on.
QWidget* labelled(QWidget* parent, const QString& label, QWidget* field) {
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(label, holder));
    field->setParent(holder);
    column->addWidget(field);
    return holder;
}

// The input hints only suggest a keyboard layout. They do not reject text, so the state receives
// whatever was typed, including text that is no number.
QLineEdit* cellEditor(QWidget* parent, const QString& name, bool withPrefix) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setAlignment(Qt::AlignCenter);
    if (withPrefix) {
        // The prefix is drawn beside the number; typing "QR" is still allowed.
        field->setPlaceholderText(QStringLiteral("QR 0.00"));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    } else {
        field->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    return field;
}

QString dateText(const DateTime& date) {
    return QString::fromStdString(date.format("MM/dd/yyyy")) + QStringLiteral("  📅");
}

} // namespace

AddPurchaseScreen::AddPurchaseScreen(QWidget* parent) : QWidget(parent) {
    setObjectName("AddPurchaseScreen");
    // Created before any widget, since the connections and the first show calls below read from
    // it.
    m_state = new AddPurchaseScreenState(nullptr, nullptr, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new TopBarWidget(this);
    bar->setFixedHeight(80);
    outer->addWidget(bar);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    // One variable serves all three sections. sectionBox() points it to the newest section's
    // layout, so the fields of a section have to be added before the next sectionBox() call.
    QVBoxLayout* body = nullptr;
    column->addWidget(sectionBox(page, QStringLiteral("SUPPLIER INFORMATION"), &body));
    auto* supplierRow = new QHBoxLayout();
    m_supplier = new QComboBox();
    m_supplier->setObjectName("Supplier");
    supplierRow->addWidget(labelled(page, QStringLiteral("Supplier"), m_supplier), 1);
    auto* addSupplier = new QPushButton(QStringLiteral("+"), page);
    addSupplier->setObjectName("Add New Supplier");
    addSupplier->setToolTip(QStringLiteral("Add New Supplier"));
    supplierRow->addWidget(addSupplier, 0, Qt::AlignBottom);
    body->addLayout(supplierRow);
    m_reference = new QLineEdit();
    m_reference->setObjectName("Reference No");
    body->addWidget(labelled(page, QStringLiteral("Reference No"), m_reference));
    auto* dateRow = new QHBoxLayout();
    m_purchaseDate = new QPushButton();
    m_purchaseDate->setObjectName("Purchase Date");
    dateRow->addWidget(labelled(page, QStringLiteral("Purchase Date"), m_purchaseDate), 1);
    m_status = new QComboBox();
    m_status->setObjectName("Status");
    // The prompt has invalid data, which the activated handler turns into "no status".
    m_status->addItem(QStringLiteral("Select Status"), QVariant());
    for (const std::string& status : AddPurchaseScreenState::statuses())
        m_status->addItem(QString::fromStdString(status), QString::fromStdString(status));
    dateRow->addWidget(labelled(page, QStringLiteral("Status"), m_status), 1);
    body->addLayout(dateRow);
    m_location = new QComboBox();
    m_location->setObjectName("Business Location");
    body->addWidget(labelled(page, QStringLiteral("Business Location"), m_location));

    column->addWidget(sectionBox(page, QStringLiteral("PRODUCTS"), &body));
    m_search = new QLineEdit(page);
    m_search->setObjectName("Search products");
    m_search->setPlaceholderText(QStringLiteral("Search products (min 3 chars)"));
    m_search->addAction(QIcon::fromTheme("edit-find"), QLineEdit::LeadingPosition);
    body->addWidget(m_search);
    m_suggestions = new QListWidget(page);
    m_suggestions->setObjectName("Suggestions");
    m_suggestions->setMaximumHeight(200);
    // Stays hidden until showSuggestions() asks the state whether there is something to show.
    m_suggestions->hide();
    body->addWidget(m_suggestions);
    m_lines = new QTableWidget(0, 6, page);
    m_lines->setObjectName("Lines");
    m_lines->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Product"), QStringLiteral("Qty"),
                                        QStringLiteral("Unit Price"), QStringLiteral("Selling Price"),
                                        QStringLiteral("Actions")});
    m_lines->verticalHeader()->hide();
    // Only concerns the table's own items, such as the row number. The line editors are separate
    // widgets set into the cells and remain editable.
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->setSelectionMode(QAbstractItemView::NoSelection);
    m_lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // An empty table is not shown: addLineRow() reveals it and removeLineRow() hides it again
    // after the last line.
    m_lines->hide();
    body->addWidget(m_lines);

    column->addWidget(sectionBox(page, QStringLiteral("PAYMENT INFORMATION"), &body));
    auto* payRow = new QHBoxLayout();
    auto* amountBox = new QWidget(page);
    auto* amountLine = new QHBoxLayout(amountBox);
    amountLine->setContentsMargins(0, 0, 0, 0);
    amountLine->addWidget(new QLabel(QStringLiteral("QR "), amountBox));
    m_amount = new QLineEdit(amountBox);
    m_amount->setObjectName("Amount");
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amountLine->addWidget(m_amount, 1);
    // Groups the amount row with its error label, so that labelled() can put both under one
    // caption.
    auto* amountColumn = new QWidget(page);
    auto* amountRows = new QVBoxLayout(amountColumn);
    amountRows->setContentsMargins(0, 0, 0, 0);
    amountRows->addWidget(amountBox);
    m_amountError = FieldError::label(amountColumn, QStringLiteral("Amount"));
    amountRows->addWidget(m_amountError);
    payRow->addWidget(labelled(page, QStringLiteral("Amount"), amountColumn), 1);
    m_paidOn = new QPushButton();
    m_paidOn->setObjectName("Paid on");
    payRow->addWidget(labelled(page, QStringLiteral("Paid on"), m_paidOn), 1);
    body->addLayout(payRow);
    m_paymentMethod = new QComboBox();
    m_paymentMethod->setObjectName("Payment Method");
    body->addWidget(labelled(page, QStringLiteral("Payment Method"), m_paymentMethod));

    auto* totals = new QHBoxLayout();
    auto* items = new QVBoxLayout();
    items->addWidget(new QLabel(QStringLiteral("Total Items:"), page));
    m_totalItems = new QLabel(page);
    m_totalItems->setObjectName("TotalItems");
    items->addWidget(m_totalItems);
    auto* due = new QVBoxLayout();
    due->addWidget(new QLabel(QStringLiteral("Due Amount:"), page), 0, Qt::AlignRight);
    m_dueAmount = new QLabel(page);
    m_dueAmount->setObjectName("DueAmount");
    due->addWidget(m_dueAmount, 0, Qt::AlignRight);
    totals->addLayout(items);
    totals->addStretch();
    totals->addLayout(due);
    column->addLayout(totals);
    m_save = new QPushButton(QStringLiteral("SAVE PURCHASE"), page);
    m_save->setObjectName("SAVE PURCHASE");
    m_save->setMinimumHeight(44);
    column->addWidget(m_save);
    column->addStretch();

    // The entries carry an index into suppliers(), not a supplier id. The second supplier sits at
    // box position 2, after the prompt, and carries 1. The prompt has no data and becomes -1, and
    // the range check turns that, or an index the list no longer has, into "no supplier".
    connect(m_supplier, &QComboBox::activated, this, [this](int index) {
        const int supplier = m_supplier->itemData(index).isValid() ? m_supplier->itemData(index).toInt() : -1;
        const auto& all = m_state->suppliers();
        m_state->chooseSupplier(supplier >= 0 && static_cast<size_t>(supplier) < all.size()
                                    ? std::optional<Contact>(all[static_cast<size_t>(supplier)])
                                    : std::nullopt);
    });
    connect(addSupplier, &QPushButton::clicked, this, &AddPurchaseScreen::showSupplierDialog);
    connect(m_reference, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_state->referenceNumber = text.toStdString(); });
    // The button does not change its own text. A new date comes back through datesChanged, which
    // runs showDates().
    connect(m_purchaseDate, &QPushButton::clicked, this, [this] { m_state->pickPurchaseDate(); });
    connect(m_paidOn, &QPushButton::clicked, this, [this] { m_state->pickPaidOnDate(); });
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_status->itemData(index);
        m_state->setStatus(value.isValid() ? std::optional<std::string>(value.toString().toStdString())
                                           : std::nullopt);
    });
    // This box has no prompt, so there is no way to undo a choice here; an entry without valid
    // data would simply be ignored.
    connect(m_location, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_location->itemData(index);
        if (value.isValid())
            m_state->chooseLocation(value.toLongLong());
    });
    // An entry can come from a payment method without an id. Its data is invalid then, and the
    // state is told that no method is chosen.
    connect(m_paymentMethod, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_paymentMethod->itemData(index);
        m_state->choosePaymentMethod(value.isValid() ? std::optional<long long>(value.toLongLong())
                                                     : std::nullopt);
    });
    // textEdited is used so that clearing the field through searchCleared does not start another
    // search. Short texts are passed on as well; the minimum of 3 characters named in the
    // placeholder is not checked here.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state->searchProducts(text.toStdString()); });
    connect(m_suggestions, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int index = m_suggestions->row(item);
        const auto& all = m_state->suggestions();
        // The row in the list equals the index in suggestions(), because showSuggestions() adds
        // them in order. A copy is handed over, so the argument does not refer into a list that
        // may change during the call.
        if (index >= 0 && static_cast<size_t>(index) < all.size())
            m_state->addProductToTable(PurchaseSuggestion(all[static_cast<size_t>(index)]));
    });
    // Only typing reaches the state. When the state replaces the amount itself, setText() sends no
    // textEdited and the change does not come back as an edit.
    connect(m_amount, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state->setAmountText(text.toStdString()); });
    connect(m_save, &QPushButton::clicked, this, [this] { m_state->_submitPurchase(); });

    connect(m_state, &AddPurchaseScreenState::suppliersChanged, this, &AddPurchaseScreen::showSuppliers);
    connect(m_state, &AddPurchaseScreenState::locationsChanged, this, &AddPurchaseScreen::showLocations);
    connect(m_state, &AddPurchaseScreenState::paymentMethodsChanged, this,
            &AddPurchaseScreen::showPaymentMethods);
    connect(m_state, &AddPurchaseScreenState::datesChanged, this, &AddPurchaseScreen::showDates);
    connect(m_state, &AddPurchaseScreenState::suggestionsChanged, this, &AddPurchaseScreen::showSuggestions);
    connect(m_state, &AddPurchaseScreenState::searchCleared, m_search, &QLineEdit::clear);
    // lineAdded, lineRefreshed and lineRemoved carry the key of the line, from which the slots
    // find the row's editors.
    connect(m_state, &AddPurchaseScreenState::lineAdded, this, &AddPurchaseScreen::addLineRow);
    connect(m_state, &AddPurchaseScreenState::fieldErrorsChanged, this, &AddPurchaseScreen::showFieldErrors);
    connect(m_state, &AddPurchaseScreenState::lineRefreshed, this, &AddPurchaseScreen::refreshLine);
    connect(m_state, &AddPurchaseScreenState::lineRemoved, this, &AddPurchaseScreen::removeLineRow);
    connect(m_state, &AddPurchaseScreenState::amountReplaced, this,
            [this] { m_amount->setText(QString::fromStdString(m_state->amountText())); });
    connect(m_state, &AddPurchaseScreenState::totalsChanged, this, &AddPurchaseScreen::showTotals);
    connect(m_state, &AddPurchaseScreenState::savingChanged, m_save, [this](bool saving) {
        m_save->setText(saving ? QStringLiteral("SAVING...") : QStringLiteral("SAVE PURCHASE"));
    });

    // Shows the state as it stands before loading, so prompts, dates and totals are there from the
    // start.
    showSuppliers();
    showLocations();
    showPaymentMethods();
    showDates();
    showTotals();
    // Has to stay after the connections, or a signal sent during open() would be missed.
    m_state->open();
}

// Left to itself, Qt would delete the state with the other children, after this body. Deleting it
// here also takes it out of the child list, so it is not deleted twice.
AddPurchaseScreen::~AddPurchaseScreen() {
    // The state goes before the picker it may hold.
    delete m_state;
}

void AddPurchaseScreen::registerRoute() {
    AppNavigator::registerRoute(RouteNames::addPurchaseScreen,
                                [](const Json&) -> QWidget* { return new AddPurchaseScreen(); });
}

// Runs on each supplier reload. Clearing and filling the box sends no activated signal, so the
// choice held by the state survives and can be looked up again below.
void AddPurchaseScreen::showSuppliers() {
    m_supplier->clear();
    m_supplier->addItem(QStringLiteral("Select supplier"), QVariant());
    const auto& all = m_state->suppliers();
    for (size_t i = 0; i < all.size(); ++i)
        m_supplier->addItem(QString::fromStdString(AddPurchaseScreenState::supplierEntry(all[i])),
                            static_cast<int>(i));
    // The chosen supplier stays chosen across a reload.
    const auto& chosen = m_state->chosenSupplier();
    if (!chosen)
        return;
    // The choice is found by id because a reload may put the supplier at another index. If it is
    // no longer in the list, the prompt stays selected.
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].id == chosen->id) {
            // Plus one for the prompt: a match at index 2 is box entry 3.
            m_supplier->setCurrentIndex(static_cast<int>(i) + 1);
            return;
        }
}

// Locations without an id are left out, as the choice is made by id.
void AddPurchaseScreen::showLocations() {
    m_location->clear();
    for (const BusinessLocation& location : m_state->locations())
        if (location.id)
            m_location->addItem(QString::fromStdString(location.name), QVariant::fromValue(*location.id));
    const auto& chosen = m_state->chosenLocationId();
    // Both cases without a match end at -1, an empty box: no location chosen, or a chosen id that
    // is not in the list. The explicit -1 also undoes the selection a box makes by itself when its
    // first entry is added.
    m_location->setCurrentIndex(chosen ? m_location->findData(QVariant::fromValue(*chosen)) : -1);
    // The box can be used only while no location is chosen. The lock is applied when this method
    // runs, not by the activated handler itself.
    m_location->setEnabled(!chosen);
}

// Unlike locations, methods without an id are kept in the box, with invalid data. The selection is
// looked up by id and left empty if there is none to find.
void AddPurchaseScreen::showPaymentMethods() {
    m_paymentMethod->clear();
    for (const PaymentMethod& method : m_state->paymentMethods())
        m_paymentMethod->addItem(QString::fromStdString(method.label),
                                 method.id ? QVariant::fromValue(*method.id) : QVariant());
    const auto& chosen = m_state->chosenPaymentMethodId();
    m_paymentMethod->setCurrentIndex(chosen ? m_paymentMethod->findData(QVariant::fromValue(*chosen)) : -1);
}

void AddPurchaseScreen::showDates() {
    m_purchaseDate->setText(dateText(m_state->purchaseDate()));
    m_paidOn->setText(dateText(m_state->paidOnDate()));
}

// The entries have to keep the order of suggestions(), because a click is translated back by row
// number.
void AddPurchaseScreen::showSuggestions() {
    m_suggestions->clear();
    for (const PurchaseSuggestion& suggestion : m_state->suggestions()) {
        auto* item = new QListWidgetItem(QString::fromStdString(
            suggestion.name + "\n" + suggestion.subtitle() + "    " + suggestion.stockText()));
        m_suggestions->addItem(item);
    }
    // Whether the list is visible is the state's decision and does not follow from the number of
    // entries here.
    m_suggestions->setVisible(m_state->showsSuggestions());
}

// Appends a row for a line that the state already holds; a key it does not know is ignored. The
// handlers capture the key and not the row, since the row number is only right until an earlier
// line is removed.
void AddPurchaseScreen::addLineRow(long long key) {
    const PurchaseLine* line = m_state->line(key);
    if (!line)
        return;
    const int row = m_lines->rowCount();
    m_lines->insertRow(row);
    const QString id = QString::number(key);
    m_lines->setItem(row, position, new QTableWidgetItem(QString::number(row + 1)));
    auto* name = new QLabel(m_lines);
    // Names are cut to 200 pixels to keep the column narrow, and the tooltip has the full name.
    name->setText(name->fontMetrics().elidedText(QString::fromStdString(line->name), Qt::ElideRight, 200));
    name->setToolTip(QString::fromStdString(line->name));
    m_lines->setCellWidget(row, product, name);
    LineCells cells{cellEditor(m_lines, "Qty " + id, false), cellEditor(m_lines, "Unit Price " + id, true),
                    cellEditor(m_lines, "Selling Price " + id, true)};
    m_lines->setCellWidget(row, quantity, cells.quantity);
    m_lines->setCellWidget(row, unitPrice, cells.unitPrice);
    m_lines->setCellWidget(row, sellingPrice, cells.sellingPrice);
    auto* remove = new QPushButton(QStringLiteral("🗑"), m_lines);
    remove->setObjectName("Delete " + id);
    remove->setToolTip(QStringLiteral("Delete"));
    m_lines->setCellWidget(row, actionsColumn, remove);
    // The editors' texts are written here and on outside changes only, never
    // back from their own typing.
    connect(cells.quantity, &QLineEdit::textEdited, this,
            [this, key](const QString& text) { m_state->editQuantity(key, text.toStdString()); });
    connect(cells.unitPrice, &QLineEdit::textEdited, this,
            [this, key](const QString& text) { m_state->editUnitPrice(key, text.toStdString()); });
    connect(cells.sellingPrice, &QLineEdit::textEdited, this,
            [this, key](const QString& text) { m_state->editSellingPrice(key, text.toStdString()); });
    // Only asks the state to remove the line. The row itself goes when lineRemoved arrives.
    connect(remove, &QPushButton::clicked, this, [this, key] { m_state->removeLine(key); });
    // Makes the editors known to refreshLine(), removeLineRow() and showFieldErrors(). The
    // pointers do not own the widgets, so the entry has to be dropped together with the row.
    m_cells[key] = cells;
    cells.quantity->setText(QString::number(line->quantity));
    // A line without a unit price is shown as if it were 0. The state's value is left missing,
    // because writing the text this way counts as no edit.
    cells.unitPrice->setText(QString::fromStdString(JsonUtil::fixed2(line->unitPrice.value_or(0))));
    cells.sellingPrice->setText(QString::fromStdString(JsonUtil::fixed2(line->sellingPrice)));
    m_lines->show();
}

// Writes the quantity only; the price editors keep the text they have. Nothing happens if the line
// or its editors are gone.
void AddPurchaseScreen::refreshLine(long long key) {
    const PurchaseLine* line = m_state->line(key);
    const auto it = m_cells.find(key);
    if (line && it != m_cells.end())
        it->second.quantity->setText(QString::number(line->quantity));
}

// Works from m_cells alone, so it does not matter whether the state still has the line. With keys
// 4, 5 and 6 in rows 0 to 2, removing 5 takes out row 1; the line with key 6 moves to row 1 and
// its number changes from 3 to 2.
void AddPurchaseScreen::removeLineRow(long long key) {
    const auto it = m_cells.find(key);
    if (it == m_cells.end())
        return;
    // The row is found by comparing the quantity editor's pointer, since no row number is stored
    // with the key.
    for (int row = 0; row < m_lines->rowCount(); ++row)
        if (m_lines->cellWidget(row, quantity) == it->second.quantity) {
            m_lines->removeRow(row);
            break;
        }
    // Erased only after the search, which still needs the editor pointer from this entry. From
    // here on the key is unknown and a late refresh is ignored.
    m_cells.erase(it);
    // The numbers in the first column are plain text and do not follow the rows by themselves, so
    // they are written again.
    for (int row = 0; row < m_lines->rowCount(); ++row)
        m_lines->item(row, position)->setText(QString::number(row + 1));
    m_lines->setVisible(m_lines->rowCount() > 0);
}

void AddPurchaseScreen::showFieldErrors() {
    FieldError::show(m_amountError, m_state->amountError());
    // A cell is too small for a line under it: a red frame, the reason on hover.
    auto mark = [](QLineEdit* cell, const std::optional<std::string>& error) {
        // No error means an empty style sheet and an empty tooltip, so the same call both sets a
        // mark and takes it away once the value is corrected.
        cell->setStyleSheet(error ? QStringLiteral("border: 1px solid #D32F2F;") : QString());
        cell->setToolTip(QString::fromStdString(error.value_or("")));
    };
    // Goes through all lines on each change, not just the one that failed, so outdated marks
    // disappear. Keys whose line the state no longer has are skipped.
    for (const auto& [key, cells] : m_cells)
        if (const PurchaseLine* line = m_state->line(key)) {
            mark(cells.quantity, line->quantityError);
            mark(cells.unitPrice, line->unitPriceError);
            mark(cells.sellingPrice, line->sellingPriceError);
        }
}

void AddPurchaseScreen::showTotals() {
    m_totalItems->setText(QString::fromStdString(m_state->totalItemsText()));
    m_dueAmount->setText(QString::fromStdString(m_state->dueAmountText()));
}

// Opens the dialog for a new supplier. Its fields start from the texts kept in the state and write
// each change back there, so cancelling here does not discard them, and the save needs no values
// passed along.
void AddPurchaseScreen::showSupplierDialog() {
    auto* dialog = new QDialog(this);
    dialog->setObjectName("AddSupplierDialog");
    dialog->setWindowTitle(QStringLiteral("Add New Supplier"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(new QLabel(QStringLiteral("Add New Supplier"), dialog));
    // Creates a field, adds it to the dialog and returns it. Object name and placeholder are the
    // label as given, including the star in "Supplier Name*".
    auto field = [dialog, column](const QString& label, const std::string& text) {
        auto* edit = new QLineEdit(QString::fromStdString(text), dialog);
        edit->setObjectName(label);
        edit->setPlaceholderText(label);
        column->addWidget(edit);
        return edit;
    };
    QLineEdit* name = field(QStringLiteral("Supplier Name*"), m_state->supplierName);
    QLineEdit* business = field(QStringLiteral("Business Name"), m_state->supplierBusinessName);
    QLineEdit* mobile = field(QStringLiteral("Mobile Number*"), m_state->supplierMobile);
    mobile->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    connect(name, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_state->supplierName = t.toStdString(); });
    connect(business, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_state->supplierBusinessName = t.toStdString(); });
    connect(mobile, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_state->supplierMobile = t.toStdString(); });
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName("Cancel");
    auto* save = new QPushButton(QStringLiteral("Save"), dialog);
    save->setObjectName("Save");
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Everything the coroutine uses after the wait comes in as a parameter, because parameters are
    // kept with the coroutine while captures are not. The dialog is passed as a guarded pointer
    // since the user can cancel during the save.
    const auto saveTask = [](AddPurchaseScreenState* state, QPointer<QDialog> open) -> QCoro::Task<void> {
        // On false the dialog stays open with its texts, so the user can correct them and save
        // again.
        const bool closes = co_await state->saveSupplier();
        if (closes && open)
            open->accept();
    };
    QPointer<QDialog> guard(dialog);
    connect(save, &QPushButton::clicked, dialog, [this, guard, saveTask] { saveTask(m_state, guard); });
    // Returns immediately, so the handlers above hold copies of the pointers and do not refer to
    // this method's locals.
    dialog->open();
}
