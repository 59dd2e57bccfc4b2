/*
 * Builds the product form as a view over a state object. What the user types or picks is written
 * into the state by the connections made in the constructor, and the state's signals call the fill
 * and show methods, which read the state again and update the widgets. The two directions do not
 * feed each other, because the price fields, choice boxes and location entries report through
 * signals that only user action sends. The widgets have to exist before the first fillChoices()
 * and showProductType(), so those calls close the constructor.
 */
#include "screens/product/product_form.h"

#include "screens/widgets/field_error.h"
#include "screens/widgets/icon_button_widget.h"
#include "screens/widgets/symbols.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A menu of check entries that stays open while entries are ticked.
class StayOpenMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    // Triggers a checkable entry directly and returns, because QMenu's own handler would close the
    // menu after the first tick. A release elsewhere, or on an entry that is not checkable, keeps
    // the normal behaviour.
    void mouseReleaseEvent(QMouseEvent* event) override {
        QAction* action = actionAt(event->position().toPoint());
        if (action && action->isCheckable()) {
            action->trigger();
            return;
        }
        QMenu::mouseReleaseEvent(event);
    }
};

QLineEdit* textField(QWidget* parent, const QString& label) {
    auto* field = new QLineEdit(parent);
    // Trimming matters for labels that end in a space: "Purchase Price " gives the object name
    // "Purchase Price", while the placeholder keeps the space.
    field->setObjectName(label.trimmed());
    field->setPlaceholderText(label);
    field->setMinimumHeight(40);
    return field;
}

// Rebuilds the box from nothing, which puts the selection back on the prompt. The prompt carries
// an invalid QVariant, and chosen() relies on that to tell "no choice" from an entry's id.
void fill(QComboBox* box, const QString& label, const std::vector<ChoiceEntry>& entries) {
    box->clear();
    box->addItem(QStringLiteral("Select ") + label, QVariant());
    for (const ChoiceEntry& entry : entries)
        box->addItem(QString::fromStdString(entry.name), QString::fromStdString(entry.id));
}

// Gives nullopt for the prompt and also for a box with no current entry, since currentData() is
// invalid in both cases. An entry whose id is an empty string still counts as chosen.
std::optional<std::string> chosen(const QComboBox* box) {
    const QVariant id = box->currentData();
    if (!id.isValid())
        return std::nullopt;
    return id.toString().toStdString();
}

} // namespace

ProductForm::ProductForm(AddProductWidgetState* state, QWidget* parent) : QWidget(parent), m_state(state) {
    setObjectName("ProductForm");
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);

    auto* row = new QHBoxLayout();
    auto* nameColumn = new QVBoxLayout();
    m_name = textField(this, QStringLiteral("Product Name *"));
    m_nameError = FieldError::label(this, QStringLiteral("Product Name *"));
    nameColumn->addWidget(m_name);
    nameColumn->addWidget(m_nameError);
    row->addLayout(nameColumn, 1);
    m_sku = textField(this, QStringLiteral("SKU"));
    // Set before the textChanged connection below, so the starting value is not sent back to the
    // state.
    m_sku->setText(QString::fromStdString(m_state->sku));
    row->addWidget(m_sku, 1, Qt::AlignTop);
    column->addLayout(row);
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_state->name = text.toStdString(); });
    connect(m_sku, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_state->sku = text.toStdString(); });

    row = new QHBoxLayout();
    m_brand = addChoice(this, QStringLiteral("Brand"), nullptr);
    m_category = addChoice(this, QStringLiteral("Category"), nullptr);
    // addChoice() returns the combo box, but its caption and error label sit with it in a holder
    // widget. The holder is what has to go into the row, hence parentWidget().
    row->addWidget(m_brand->parentWidget(), 1);
    row->addWidget(m_category->parentWidget(), 1);
    column->addLayout(row);
    // activated comes from the user's choice and not from clear() or addItem(), so refilling the
    // boxes leaves the ids in the state untouched.
    connect(m_brand, &QComboBox::activated, this, [this] { m_state->brandId = chosen(m_brand); });
    connect(m_category, &QComboBox::activated, this, [this] { m_state->categoryId = chosen(m_category); });

    row = new QHBoxLayout();
    auto* locationBox = new QWidget(this);
    auto* locationColumn = new QVBoxLayout(locationBox);
    locationColumn->setContentsMargins(0, 0, 0, 0);
    locationColumn->addWidget(new QLabel(QStringLiteral("Product Location"), locationBox));
    m_locations = new QToolButton(locationBox);
    m_locations->setObjectName("Product Location");
    // The button has no action of its own; pressing it opens the menu at once.
    m_locations->setPopupMode(QToolButton::InstantPopup);
    m_locations->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_locationMenu = new StayOpenMenu(m_locations);
    m_locationMenu->setObjectName("Product Location menu");
    m_locations->setMenu(m_locationMenu);
    locationColumn->addWidget(m_locations);
    row->addWidget(locationBox, 1, Qt::AlignTop);
    m_unit = addChoice(this, QStringLiteral("Unit"), &m_unitError);
    row->addWidget(m_unit->parentWidget(), 1);
    column->addLayout(row);
    connect(m_unit, &QComboBox::activated, this, [this] { m_state->unitId = chosen(m_unit); });

    m_type = addChoice(this, QStringLiteral("Product Type *"), &m_typeError);
    // The types come from a static list, so they are filled once here and not in fillChoices().
    fill(m_type, QStringLiteral("Product Type *"), AddProductWidgetState::productTypes());
    column->addWidget(m_type->parentWidget());
    connect(m_type, &QComboBox::activated, this, [this] { m_state->setProductType(chosen(m_type)); });

    m_prices = new QFrame(this);
    m_prices->setObjectName("PriceBlock");
    // The member is declared as a plain QWidget, so the frame call needs the cast. It holds
    // because the object was created as a QFrame just above.
    static_cast<QFrame*>(m_prices)->setFrameShape(QFrame::StyledPanel);
    auto* prices = new QHBoxLayout(m_prices);
    m_purchase = textField(m_prices, QStringLiteral("Purchase Price "));
    m_margin = textField(m_prices, QStringLiteral("Profit Margin (%)"));
    m_selling = textField(m_prices, QStringLiteral("Selling Price"));
    // Puts a price field above its error label and hands the label back through the pointer, so
    // showErrors() can reach it later. The label is named from the field's object name, which is
    // already trimmed.
    auto priceColumn = [this, prices](QLineEdit* field, QLabel** error) {
        auto* column = new QVBoxLayout();
        *error = FieldError::label(m_prices, field->objectName());
        column->addWidget(field);
        column->addWidget(*error);
        // Keeps the field at the top of its column when a neighbouring column grows taller with an
        // error message.
        column->addStretch();
        prices->addLayout(column, 1);
    };
    priceColumn(m_purchase, &m_purchaseError);
    priceColumn(m_margin, &m_marginError);
    priceColumn(m_selling, &m_sellingError);
    column->addWidget(m_prices);
    // Only the user's typing runs the calculators; their own writes do not.
    connect(m_purchase, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state->editPurchasePrice(text.toStdString()); });
    connect(m_margin, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state->editMargin(text.toStdString()); });
    connect(m_selling, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state->editSellingPrice(text.toStdString()); });

    IconButtonOptions save;
    save.icon = Symbols::icon(Symbol::plus);
    save.color = QColor(0xFF2E7D32);
    save.label = QStringLiteral("Save Product");
    save.onTap = [this] { pressSave(); };
    m_save = new IconButtonWidget(save, this);
    m_save->setObjectName("Save Product");
    column->addWidget(m_save, 0, Qt::AlignLeft);
    column->addStretch();

    connect(m_state, &AddProductWidgetState::choicesLoaded, this, &ProductForm::fillChoices);
    connect(m_state, &AddProductWidgetState::locationsChanged, this, &ProductForm::showLocations);
    connect(m_state, &AddProductWidgetState::pricesChanged, this, &ProductForm::showPrices);
    connect(m_state, &AddProductWidgetState::fieldErrorsChanged, this, &ProductForm::showErrors);
    connect(m_state, &AddProductWidgetState::productTypeChanged, this, &ProductForm::showProductType);
    // Blocks a second click while a save is running. A direct call of pressSave() does not pass
    // through the button, so this does not hold it back.
    connect(m_state, &AddProductWidgetState::savingChanged, this,
            [this](bool saving) { m_save->setEnabled(!saving); });
    // The signals report only later changes, so the state as it is now has to be shown once by
    // hand.
    fillChoices();
    showProductType();
}

// Builds caption, combo box and, if wanted, error label in one holder. Pass nullptr as error for a
// choice without a check, as Brand and Category do; otherwise the new label is stored through the
// pointer.
QComboBox* ProductForm::addChoice(QWidget* host, const QString& label, QLabel** error) {
    auto* box = new QWidget(host);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(label, box));
    auto* choice = new QComboBox(box);
    choice->setObjectName(label.trimmed());
    column->addWidget(choice);
    if (error) {
        *error = FieldError::label(box, label);
        column->addWidget(*error);
    }
    return choice;
}

void ProductForm::fillChoices() {
    fill(m_brand, QStringLiteral("Brand"), m_state->brands());
    fill(m_category, QStringLiteral("Category"), m_state->categories());
    fill(m_unit, QStringLiteral("Unit"), m_state->units());
    // Clearing deletes the actions the menu owns, and their connections go with them, so a second
    // load does not toggle a location twice.
    m_locationMenu->clear();
    for (const ChoiceEntry& entry : m_state->locations()) {
        QAction* action = m_locationMenu->addAction(QString::fromStdString(entry.name));
        action->setObjectName(QString::fromStdString(entry.name));
        action->setCheckable(true);
        // The id is copied for the lambda, because entry refers into the state's list, which may
        // be replaced before the user clicks.
        const std::string id = entry.id;
        // triggered is sent for a user's tick but not for setChecked(), so showLocations() can set
        // the ticks without toggling the state again.
        connect(action, &QAction::triggered, this, [this, id] { m_state->toggleLocation(id); });
    }
    showLocations();
}

void ProductForm::showLocations() {
    const std::vector<std::string>& ticked = m_state->chosenLocations();
    const auto& entries = m_state->locations();
    const QList<QAction*> actions = m_locationMenu->actions();
    // Actions and entries are paired by position, which works because fillChoices() adds them in
    // list order. The double bound stops at the shorter of the two if the list has changed and the
    // menu has not been rebuilt yet.
    for (qsizetype i = 0; i < actions.size() && static_cast<size_t>(i) < entries.size(); ++i)
        actions[i]->setChecked(std::find(ticked.begin(), ticked.end(), entries[static_cast<size_t>(i)].id) !=
                               ticked.end());
    const QString names = QString::fromStdString(m_state->chosenLocationNames());
    m_locations->setToolTip(names);
    // Before the first layout the button has no real width yet.
    const int width = std::max(160, m_locations->width() - 24);
    m_locations->setText(names.isEmpty()
                             ? QStringLiteral("Product Location")
                             : m_locations->fontMetrics().elidedText(names, Qt::ElideRight, width));
}

// setText() does not send textEdited, so writing the calculated prices here does not start the
// calculators again.
void ProductForm::showPrices() {
    m_purchase->setText(QString::fromStdString(m_state->purchasePrice()));
    m_margin->setText(QString::fromStdString(m_state->margin()));
    m_selling->setText(QString::fromStdString(m_state->sellingPrice()));
}

void ProductForm::showErrors() {
    const AddProductWidgetState::FieldErrors& errors = m_state->fieldErrors();
    FieldError::show(m_nameError, errors.name);
    FieldError::show(m_unitError, errors.unit);
    FieldError::show(m_typeError, errors.productType);
    FieldError::show(m_purchaseError, errors.purchasePrice);
    FieldError::show(m_marginError, errors.margin);
    FieldError::show(m_sellingError, errors.sellingPrice);
}

// Only the visibility changes. Texts already in the price fields stay there while the block is
// hidden.
void ProductForm::showProductType() {
    m_prices->setVisible(m_state->showsPrices());
}

void ProductForm::pressSave() {
    m_state->save();
}
