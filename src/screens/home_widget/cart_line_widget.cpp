/*
 * Builds and refreshes the card of one cart line and turns its buttons and fields into calls on
 * the panel state. The widget holds the line itself, not an index, and looks up the position
 * before it reads or changes the cart. Input goes out through the handlers set in the constructor;
 * the line's changed signal comes back into refresh(), which redraws from the cart and the line's
 * status. While the price or quantity field has the focus, refresh() leaves its text alone, and
 * the field is brought back to the held value when the focus leaves.
 */
#include "screens/home_widget/cart_line_widget.h"

#include "helpers/app_globals.h"
#include "helpers/json.h"
#include "model/read_rules.h"
#include "sale/cart.h"
#include "screens/widgets/button_text.h"
#include "state/home_widget/cart_line_widget_state.h"
#include "state/home_widget/product_show_widget_state.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The format is fixed to plain text because QLabel otherwise guesses: a description or error text
// holding "<b>" would be rendered as markup instead of shown as it is.
QLabel* plainLabel(const char* name, const QString& style, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

// The 13 px radius is half of the 26 px side, which makes the button a circle. Without a focus
// policy a click leaves the focus where it is, so pressing a button does not end the editing of a
// field.
QPushButton* roundButton(const char* name, const QString& text, const QString& colour, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedSize(26, 26);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; border-radius: 13px; "
                       "font-weight: bold; }")
            .arg(colour));
    return button;
}

// A field that tells when the focus leaves it (the quantity commits its
// shown value then, the price its typed one).
class LeavingField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void()> onFocusLost;

protected:
    // The base class handles the event first, so the callback may rewrite the text of a field that
    // has finished its own focus handling. This also runs when the whole window loses activation,
    // not only when another field is entered.
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        // Calling an empty std::function throws, and the callback is empty until the constructor
        // of the card sets it.
        if (onFocusLost)
            onFocusLost();
    }
};

// The price field also selects its text when the focus comes.
class PriceField : public LeavingField {
public:
    using LeavingField::LeavingField;

protected:
    void focusInEvent(QFocusEvent* event) override {
        LeavingField::focusInEvent(event);
        // Queued because a mouse press is handled after the focus event it causes: selecting at
        // once would be undone when the press places the cursor.
        QMetaObject::invokeMethod(this, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
};

} // namespace

// The panel is held by reference and must outlive the card. The line is shared, so the pointer the
// handlers pass to positionOf() stays good even when the cart no longer holds the line.
CartLineWidget::CartLineWidget(ProductShowWidgetState& panel, std::shared_ptr<CartLineWidgetState> line,
                               QWidget* parent)
    : QWidget(parent), m_panel(panel), m_line(std::move(line)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_message = plainLabel("LineMessage", QString(), this);
    outer->addWidget(m_message);

    m_card = new QWidget(this);
    m_card->setObjectName("LineCard");
    m_card->setMinimumHeight(72);
    // The selector names the object so that the white background and the rounded corners stay with
    // the card and do not spread to the widgets inside it.
    m_card->setStyleSheet("QWidget#LineCard { background-color: white; border-radius: 8px; }");
    auto* row = new QHBoxLayout(m_card);
    auto* left = new QVBoxLayout();
    m_name = new QPushButton(m_card);
    m_name->setObjectName("LineName");
    m_name->setFlat(true);
    m_name->setFocusPolicy(Qt::NoFocus);
    m_name->setStyleSheet(
        "QPushButton { text-align: left; font-weight: bold; font-size: 14px; border: none; }");
    left->addWidget(m_name);
    auto* priceRow = new QHBoxLayout();
    auto* price = new PriceField(m_card);
    m_price = price;
    m_price->setObjectName("Price");
    m_price->setFrame(false);
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_price->setStyleSheet(
        "QLineEdit { color: green; font-weight: bold; font-size: 14px; background: transparent; }");
    // The focus handler below asks for this flag, so a read-only price is not committed either.
    m_price->setReadOnly(AppGlobals::isHidden("addNewProduct"));
    m_struck =
        plainLabel("StruckPrice", "color: grey; font-size: 12px; text-decoration: line-through;", m_card);
    m_discounted = plainLabel("DiscountedPrice", "color: green; font-weight: bold; font-size: 14px;", m_card);
    m_description = plainLabel("LineDescription", "color: grey; font-size: 12px;", m_card);
    priceRow->addWidget(m_price);
    priceRow->addWidget(m_struck);
    priceRow->addWidget(m_discounted);
    priceRow->addWidget(m_description, 1);
    left->addLayout(priceRow);
    m_warning = plainLabel("NotSoldHere", "color: #C62828; font-size: 12px;", m_card);
    m_warning->setText(QStringLiteral("Not sold here any more: saving the sale drops this line"));
    m_warning->setWordWrap(true);
    left->addWidget(m_warning);
    row->addLayout(left, 1);

    // The box of fixed size keeps its place in the row when refreshUnits() hides only the combo
    // box inside it, so the quantity buttons do not shift from card to card.
    m_unitBox = new QWidget(m_card);
    m_unitBox->setFixedSize(55, 24);
    auto* unitLayout = new QHBoxLayout(m_unitBox);
    unitLayout->setContentsMargins(0, 0, 0, 0);
    m_unit = new QComboBox(m_unitBox);
    m_unit->setObjectName("Unit");
    m_unit->setFocusPolicy(Qt::NoFocus);
    unitLayout->addWidget(m_unit);
    m_unitBox->setVisible(!AppGlobals::isHidden("unit"));
    row->addWidget(m_unitBox);
    m_minus = roundButton("Minus", QStringLiteral("−"), "#0288D1", m_card);
    auto* quantity = new LeavingField(m_card);
    m_quantity = quantity;
    m_quantity->setObjectName("Quantity");
    m_quantity->setFixedWidth(40);
    m_quantity->setAlignment(Qt::AlignCenter);
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_plus = roundButton("Plus", QStringLiteral("+"), "#2E7D32", m_card);
    row->addWidget(m_minus);
    row->addWidget(m_quantity);
    row->addWidget(m_plus);
    m_delete = roundButton("Delete", QStringLiteral("✕"), "#C62828", m_card);
    row->addWidget(m_delete, 0, Qt::AlignTop);
    outer->addWidget(m_card);

    auto position = [this]() { return m_panel.positionOf(m_line.get()); };
    connect(m_name, &QPushButton::clicked, this, [this]() { emit nameTapped(m_line.get()); });
    price->onFocusLost = [this, position]() {
        const auto at = position();
        if (!at || m_price->isReadOnly() || !m_price->isVisible())
            return;
        m_panel.commitPrice(*at, m_price->text().toStdString());
        // A text that is not the committed price ("abc") shows the price again.
        const double shown = m_panel.shownPrice(*at);
        // Numbers are compared, not texts, so a typed "15.00" for a price of 15 keeps its
        // spelling.
        if (ReadRules::decimalNumber(m_price->text().toStdString()) != shown)
            setPriceText(QString::fromStdString(JsonUtil::numberText(shown)), shown);
    };
    connect(m_minus, &QPushButton::clicked, this, [this, position]() {
        if (const auto at = position())
            m_panel.minus(*at);
    });
    connect(m_plus, &QPushButton::clicked, this, [this, position]() {
        if (const auto at = position())
            m_panel.plus(*at);
    });
    // A typed quantity counts as it is typed, so the totals and whatever
    // reads the cart (Pay Now, a print) never see a number the field does
    // not show; a text that is no quantity ("-2") is not kept once the
    // cashier leaves the field or presses Enter.
    connect(m_quantity, &QLineEdit::textEdited, this, [this, position](const QString& text) {
        if (const auto at = position())
            m_panel.submitQuantity(*at, text.toStdString());
    });
    // Puts back the quantity the cart holds, so a refused "-2" gives way to the last accepted
    // number. setText() does not emit textEdited, so this is not submitted again.
    auto showHeldQuantity = [this, position]() {
        if (const auto at = position())
            m_quantity->setText(QString::fromStdString(JsonUtil::numberText(m_panel.cart()[*at].quantity())));
    };
    connect(m_quantity, &QLineEdit::returnPressed, this, showHeldQuantity);
    quantity->onFocusLost = showHeldQuantity;
    connect(m_delete, &QPushButton::clicked, this, [this, position]() {
        if (const auto at = position())
            m_panel.remove(*at);
    });
    connect(m_unit, &QComboBox::activated, this, [this, position](int index) {
        // The index is checked before the cast, as -1 would become a huge size_t.
        if (const auto at = position(); at && index >= 0) {
            m_panel.chooseUnit(*at, static_cast<size_t>(index));
            // The unit may bring another price, so it is read after the choice. It is written with
            // two decimals and noted as shown: at 15 the field reads "15.00", and refresh() finds
            // 15 already written and does not turn it into "15".
            const double shown = m_panel.shownPrice(*at);
            setPriceText(QString::fromStdString(JsonUtil::fixed2(shown)), shown);
        }
    });
    connect(m_line.get(), &CartLineWidgetState::changed, this, &CartLineWidget::refresh);
    // The signal reports only later changes, so the first values are drawn here.
    refresh();
}

void CartLineWidget::refresh() {
    const auto at = m_panel.positionOf(m_line.get());
    // A line that has left the cart has no values to show; the card stays as it was.
    if (!at)
        return;
    // The reference points into the cart, so it must not be kept beyond this call: a deleted or
    // added line can move the others.
    const SaleLine& line = m_panel.cart()[*at];
    using Status = CartLineWidgetState::Status;
    const Status status = m_line->status();
    setVisible(status != Status::hidden);
    // Loading and failed show the message label in place of the card. While loading the label is
    // empty; only a failure fills it.
    m_message->setVisible(status == Status::loading || status == Status::failed);
    m_message->setText(status == Status::failed
                           ? QStringLiteral("Error: ") + QString::fromStdString(m_line->errorText())
                           : QString());
    const bool cardShown = status == Status::ready || status == Status::notSellable;
    m_card->setVisible(cardShown);
    if (!cardShown)
        return;

    // A line that can no longer be sold keeps its name, the warning and the delete button; price,
    // unit and quantity controls are hidden, so it can only be removed.
    const bool sellable = status == Status::ready;
    m_warning->setVisible(!sellable);
    ButtonText::set(m_name, m_name->fontMetrics().elidedText(QString::fromStdString(m_line->name()),
                                                             Qt::ElideRight, 260));
    // The price before any discount. With a discount it is struck through and the reduced price is
    // worked out from it; without one it goes into the editable field.
    const double shown = m_panel.shownPrice(*at);
    const bool discounted = line.showsDiscount();
    m_price->setVisible(sellable && !discounted);
    m_struck->setVisible(sellable && discounted);
    m_discounted->setVisible(sellable && discounted);
    const std::string description = line.description();
    m_description->setVisible(sellable && discounted && !description.empty());
    if (discounted) {
        m_struck->setText(QString::fromStdString(JsonUtil::fixed2(shown)));
        m_discounted->setText(QString::fromStdString(
            JsonUtil::fixed2(Cart::discountedUnitPrice(line.discountText(), line.discountType(), shown))));
        m_description->setText(QString::fromStdString(description));
    } else if (!m_price->hasFocus() && m_priceTextFor != shown) {
        // Reached only when nobody is typing and the price differs from the one last written.
        // m_priceTextFor starts empty, and an empty optional differs from any number, so the first
        // undiscounted refresh writes the text.
        setPriceText(QString::fromStdString(JsonUtil::numberText(shown)), shown);
    }
    // Each typed character is submitted and may lead back here; rewriting the field then could
    // turn a half-typed "1." into "1".
    if (!m_quantity->hasFocus())
        m_quantity->setText(QString::fromStdString(JsonUtil::numberText(line.quantity())));
    m_minus->setVisible(sellable);
    m_plus->setVisible(sellable);
    m_quantity->setVisible(sellable);
    refreshUnits();
}

// The text and the price it stands for are set together; a text written without the note would be
// overwritten or kept wrongly by the next refresh().
void CartLineWidget::setPriceText(const QString& text, double price) {
    m_price->setText(text);
    m_priceTextFor = price;
}

void CartLineWidget::refreshUnits() {
    if (AppGlobals::isHidden("unit"))
        return;
    const auto at = m_panel.positionOf(m_line.get());
    const auto& units = m_line->units();
    // Units are offered only for a line that is in the cart, ready and has some; the position is
    // dereferenced only after this test.
    const bool shown = at && !units.empty() && m_line->status() == CartLineWidgetState::Status::ready;
    m_unit->setVisible(shown);
    if (!shown)
        return;
    const auto selected = m_panel.unitShown(*at);
    if (m_unit->count() != static_cast<int>(units.size())) {
        m_unit->clear();
        for (const auto& unit : units)
            m_unit->addItem(QString::fromStdString(unit.shortName));
    }
    // A change made by code does not emit activated, so showing the unit is not taken for the
    // cashier choosing one. With no unit selected the box keeps its entry.
    if (selected)
        m_unit->setCurrentIndex(static_cast<int>(*selected));
}
