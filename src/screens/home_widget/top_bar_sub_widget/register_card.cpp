/*
 * Shows one register as a card: three columns of figures, four amount fields and, where the
 * register has the data, collapsible detail sections. Two of the fields can be edited; a change
 * goes to m_figures, which works out the dependent amount, and the card then shows that and sends
 * the values to the callback. The starting values are sent once as well, after the card is first
 * shown. Formatting and arithmetic are left to RegisterFigures, so this code deals with layout and
 * with passing values on.
 */
#include "screens/home_widget/top_bar_sub_widget/register_card.h"

#include "screens/widgets/enter_ignored.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// A missing value becomes JSON null, not 0, so the two stay distinct: 0.0 gives the number 0.0, an
// empty optional gives null.
Json optionalNumber(const std::optional<double>& value) {
    return value ? Json(*value) : Json();
}

// Goes through JSON so that the model's optional numbers get the same currency formatting as the
// amounts read from the detail lists.
std::string money(const std::optional<double>& value) {
    const Json number = optionalNumber(value);
    return RegisterFigures::currency(&number);
}

// QLabel would otherwise guess whether a text is rich text; names that come with the data are
// shown letter for letter.
QLabel* plain(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A column of label-value rows, the label taking two fifths.
QWidget* detailColumn(const std::vector<std::pair<std::string, std::string>>& rows, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* grid = new QGridLayout(column);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    int row = 0;
    for (const auto& [label, value] : rows) {
        // The label text names both widgets: the row "👤 Name:" has its value under "👤 Name:
        // value". Changing a label's wording changes these object names too.
        auto* name = plain(q(label), column);
        name->setObjectName(q(label));
        name->setStyleSheet("font-weight: bold;");
        auto* shown = plain(q(value), column);
        shown->setObjectName(q(label) + " value");
        grid->addWidget(name, row, 0);
        grid->addWidget(shown, row, 1);
        ++row;
    }
    // The empty row after the last one takes the spare height, so a short column keeps its rows at
    // the top beside a longer one.
    grid->setRowStretch(row, 1);
    return column;
}

// Every row must have a cell for each header, and `numeric` a flag for each: the indexing below is
// unchecked. A flagged column is aligned right so that its digits line up.
QTableWidget* table(const QStringList& headers, const std::vector<std::vector<std::string>>& rows,
                    const std::vector<bool>& numeric, QWidget* parent) {
    auto* t = new QTableWidget(static_cast<int>(rows.size()), headers.size(), parent);
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < headers.size(); ++c) {
            auto* item = new QTableWidgetItem(q(rows[static_cast<size_t>(r)][static_cast<size_t>(c)]));
            if (numeric[static_cast<size_t>(c)])
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item.
            t->setItem(r, c, item);
        }
    return t;
}

} // namespace

// The figures are built from m_register, as the parameter has been moved from by then. Members are
// initialised in the order they are declared, so m_register has to stay declared before m_figures.
RegisterCard::RegisterCard(RegisterModel registerModel, ValuesCallback onValues, QWidget* parent)
    : QFrame(parent), m_register(std::move(registerModel)), m_onValues(std::move(onValues)),
      m_figures(m_register) {
    setObjectName("RegisterCard");
    setStyleSheet("QFrame#RegisterCard { background: white; border-radius: 8px; }");
    auto* layout = new QVBoxLayout(this);
    const RegisterModel& r = m_register;

    auto* columns = new QHBoxLayout();
    columns->addWidget(
        detailColumn(
            {
                {"📅 Open Date:", RegisterFigures::orNotAvailable(RegisterFigures::date(r.openDate))},
                {"📅 Closed Date:", RegisterFigures::orNotAvailable(RegisterFigures::date(r.closedDate))},
                {"👤 Name:", RegisterFigures::orNotAvailable(r.name)},
                {"🔑 Username:", RegisterFigures::orNotAvailable(r.username)},
                {"🛠\xEF\xB8\x8F User Type:", RegisterFigures::orNotAvailable(r.userType)},
            },
            this),
        1);
    columns->addWidget(detailColumn(
                           {
                               {"💰 Opening Balance:", money(r.openingBalance)},
                               {"💵 Cash Sales:", money(r.totalCashSales)},
                               {"💳 Card Sales:", money(r.totalCardSales)},
                               {"🌍 Online Sales:", money(r.totalOnlineSales)},
                               {"💳 Credit Sales:", money(r.creditSale)},
                           },
                           this),
                       1);
    // Six fixed rows, followed by however many breakdown rows the register yields; this column can
    // therefore be longer than the other two.
    std::vector<std::pair<std::string, std::string>> third = {
        {"📈 Total Sale:", money(r.totalSale)},           {"💰 Expected Cash:", money(r.expectedCashInHand)},
        {"📉 Total Expense:", money(r.expense)},          {"🔁 Total Refund:", money(r.totalRefund)},
        {"🔁 Credit Received:", money(r.creditReceived)}, {"🔁 Supplier Payment:", money(r.supplierPayment)},
    };
    for (auto& row : RegisterFigures::breakdownRows(r))
        third.push_back(std::move(row));
    columns->addWidget(detailColumn(third, this), 1);
    layout->addLayout(columns);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    auto* inputs = new QHBoxLayout();
    inputs->setSpacing(8);
    // Makes one labelled field and appends it to the row, so the order of the calls below is the
    // order from left to right. The label also becomes the field's object name. Fields that show a
    // computed amount are read-only.
    auto field = [this, inputs](const char* label, const std::string& text, bool editable) {
        auto* box = new QVBoxLayout();
        box->addWidget(plain(QString::fromUtf8(label), this));
        auto* edit = new QLineEdit(q(text), this);
        edit->setObjectName(QString::fromUtf8(label));
        edit->setReadOnly(!editable);
        // Accepts 0 to 1e12 with up to 10 decimals, without exponents, and with a point as the
        // decimal separator whatever the system's language. It limits what can be typed but does
        // not ensure a finished number: a cleared field still reports an empty text.
        auto* validator = new QDoubleValidator(0, 1e12, 10, edit);
        validator->setNotation(QDoubleValidator::StandardNotation);
        validator->setLocale(QLocale::c());
        edit->setValidator(validator);
        // Enter (a scanner's last key too) closes nothing: only the
        // dialog's buttons act.
        new EnterIgnored(edit);
        box->addWidget(edit);
        inputs->addLayout(box, 1);
        return edit;
    };
    // All four are filled from the figures before the signals are connected, so building the card
    // sends nothing to the callback.
    m_closing = field("💵 Closing Amount", m_figures.closingText(), true);
    m_deposit = field("💳 Cash Deposit", m_figures.depositText(), true);
    m_balance = field("💸 Balance Retained", m_figures.balanceText(), false);
    m_difference = field("⚠\xEF\xB8\x8F Difference Noticed", m_figures.differenceText(), false);
    layout->addLayout(inputs);
    // Just the two editable fields are connected. The handlers write to the read-only ones, so
    // setting those texts starts no further round.
    connect(m_closing, &QLineEdit::textChanged, this, &RegisterCard::_updateDifferenceNoticed);
    connect(m_deposit, &QLineEdit::textChanged, this, &RegisterCard::_updateBalanceRetained);

    // A missing list and an empty one both mean no section at all.
    if (r.productDetails && !r.productDetails->empty()) {
        std::vector<std::vector<std::string>> rows;
        // An amount is looked up only in a row that is an object and has the key, because reading
        // an absent key from a const Json is undefined. Otherwise a null pointer is passed, and
        // the formatter decides what stands for a missing value.
        for (const Json& row : *r.productDetails)
            rows.push_back(
                {RegisterFigures::cell(row, "product_name", "N/A"), RegisterFigures::cell(row, "sku", "N/A"),
                 RegisterFigures::number(
                     row.is_object() && row.contains("total_quantity") ? &row["total_quantity"] : nullptr),
                 RegisterFigures::currency(
                     row.is_object() && row.contains("total_amount") ? &row["total_amount"] : nullptr)});
        // The number in the title counts the table's rows, not the quantity sold: three products
        // give "(3)", however many pieces of each went out.
        layout->addWidget(
            section(QString("📦 Product Details (%1)").arg(rows.size()),
                    table({"Product", "SKU", "Quantity", "Amount"}, rows, {false, false, true, true}, this)));
    }
    if (r.productDetailsByBrand && !r.productDetailsByBrand->empty()) {
        std::vector<std::vector<std::string>> rows;
        // Works as for the products, without a SKU column; the cells and the numeric flags must
        // keep matching the three headers.
        for (const Json& row : *r.productDetailsByBrand)
            rows.push_back(
                {RegisterFigures::cell(row, "brand_name", "No Brand"),
                 RegisterFigures::number(
                     row.is_object() && row.contains("total_quantity") ? &row["total_quantity"] : nullptr),
                 RegisterFigures::currency(
                     row.is_object() && row.contains("total_amount") ? &row["total_amount"] : nullptr)});
        layout->addWidget(section(QString("🏷\xEF\xB8\x8F Product Details by Brand (%1)").arg(rows.size()),
                                  table({"Brand", "Quantity", "Amount"}, rows, {false, true, true}, this)));
    }
    if (r.typesOfServiceDetails && !r.typesOfServiceDetails->empty()) {
        std::vector<std::vector<std::string>> rows;
        for (const Json& row : *r.typesOfServiceDetails)
            rows.push_back({RegisterFigures::cell(row, "types_of_service_name", "N/A"),
                            RegisterFigures::currency(row.is_object() && row.contains("total_sales")
                                                          ? &row["total_sales"]
                                                          : nullptr)});
        layout->addWidget(section(QString("🛎\xEF\xB8\x8F Types of Service (%1)").arg(rows.size()),
                                  table({"Service Type", "Total Sales"}, rows, {false, true}, this)));
    }
    // Unlike the lists above this is one object with named totals, so its type is tested before
    // the keys are looked up.
    if (r.transactionDetails && r.transactionDetails->is_object() && !r.transactionDetails->empty()) {
        const Json& d = *r.transactionDetails;
        // A total the object lacks goes to the formatter as null, so its row is still shown.
        auto value = [&d](const char* key) {
            return RegisterFigures::currency(d.contains(key) ? &d[key] : nullptr);
        };
        auto* content = detailColumn({{"Total Tax:", value("total_tax")},
                                      {"Total Discount:", value("total_discount")},
                                      {"Total Sales:", value("total_sales")},
                                      {"Shipping Charges:", value("total_shipping_charges")}},
                                     this);
        layout->addWidget(section("💳 Transaction Details", content));
    }
}

// Wraps the content in a box with a clickable title and a line below, closed at first. The content
// is made with the card as parent and moves to the box here, so it is shown, laid out and deleted
// with its section.
QWidget* RegisterCard::section(const QString& title, QWidget* content) {
    auto* box = new QWidget(this);
    box->setObjectName(title);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* tile = new QToolButton(box);
    tile->setObjectName(title + " tile");
    tile->setText(title);
    tile->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tile->setArrowType(Qt::DownArrow);
    tile->setStyleSheet("font-weight: bold; border: none;");
    column->addWidget(tile);
    content->setParent(box);
    content->hide();
    column->addWidget(content);
    auto* divider = new QFrame(box);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    connect(tile, &QToolButton::clicked, box, [tile, content] {
        // isHidden() tells whether the content itself was hidden, whatever its parents do. The
        // first click finds it hidden, shows it and turns the arrow up; the second reverses both.
        const bool expand = content->isHidden();
        content->setVisible(expand);
        tile->setArrowType(expand ? Qt::UpArrow : Qt::DownArrow);
    });
    return box;
}

// A widget gets a show event each time it is shown again; the flag lets the starting values go out
// once, so they are not repeated after a hide and show.
void RegisterCard::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (m_sentFirst)
        return;
    m_sentFirst = true;
    // After the first frame, as the dialog expects the seeded values then.
    QPointer<RegisterCard> self(this);
    // A zero timer fires once control is back in the event loop, so the callback does not run in
    // the middle of showing the dialog.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->_sendDataToParent();
    });
}

// Sends the current state of all four amounts whichever one changed, in the order the dialog's
// callback takes them: closing, deposit, balance, difference. The two editable texts go along as
// well as the numbers. Calling an empty std::function throws, hence the test.
void RegisterCard::_sendDataToParent() {
    const std::array<double, 4> v = m_figures.values();
    if (m_onValues)
        m_onValues(v[0], v[1], v[2], v[3], m_figures.closingText(), m_figures.depositText());
}

// The order matters: the figures take the new text first, then the difference is read from them,
// and last the values are sent, so the field and the callback agree.
void RegisterCard::_updateDifferenceNoticed(const QString& text) {
    m_figures.closingTextChanged(text.toStdString());
    m_difference->setText(q(m_figures.differenceText()));
    _sendDataToParent();
}

// The counterpart for the deposit, with the same order of steps: it refreshes the balance field,
// while the closing text refreshes the difference.
void RegisterCard::_updateBalanceRetained(const QString& text) {
    m_figures.depositTextChanged(text.toStdString());
    m_balance->setText(q(m_figures.balanceText()));
    _sendDataToParent();
}
