/*
 * Builds a column of settings from one load of the stored values and wires each control to write
 * its own setting when the user changes it. The handlers call
 * ProductSettingWidgetState::saveSetting and hand what it returns to ShellEvents to be shown.
 * Nothing is read back afterwards, so the controls themselves carry the current choice. Initial
 * values are set before the signals are connected, which keeps opening the page from writing
 * anything.
 */
#include "screens/setting_widget/admin_widget/product_setting_widget.h"

#include "helpers/settings_keys.h"
#include "screens/setting_widget/admin_widget/admin_controls.h"
#include "state/setting_widget/admin_widget/product_setting_widget_state.h"
#include "shell/shell_events.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet("color: #757575;");
    return label;
}

// Appends one card to layout and wires its box to the setting named by key, so the order of calls
// in the constructor is the order on the page.
QCheckBox* checkRow(const QString& title, const QString& line, const char* key, bool value,
                    QVBoxLayout* layout, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    auto* box = new QCheckBox(title, card);
    box->setObjectName(title);
    // Must come before the connection below; the other way round, a stored true would fire toggled
    // and be saved again on opening.
    box->setChecked(value);
    column->addWidget(box);
    column->addWidget(note(line, card));
    layout->addWidget(card);
    // The handler keeps its own copy of the key and so does not depend on how long the caller's
    // pointer stays valid.
    const std::string keyText = key;
    QObject::connect(box, &QCheckBox::toggled, parent, [keyText](bool on) {
        ShellEvents::installed().show(ProductSettingWidgetState::saveSetting(keyText, on));
    });
    return box;
}

} // namespace

ProductSettingWidget::ProductSettingWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("ProductSettingWidget");
    const ProductSettingWidgetState::Values values = ProductSettingWidgetState::loadSettings();
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(AdminControls::heading(tr("Product Search Method"), this));
    layout->addWidget(note(tr("Choose how you want to search for products"), this));
    auto* searchCard = new QFrame(this);
    searchCard->setFrameShape(QFrame::StyledPanel);
    auto* searchColumn = new QVBoxLayout(searchCard);
    auto* group = new QButtonGroup(searchCard);
    // value is the text that is stored and compared; label and line are only shown, so a
    // translation does not change what is saved.
    const struct {
        const char* value;
        QString label;
        QString line;
    } methods[] = {
        {"productBox", tr("Via Product Box"), tr("Search by scanning product barcode or manual entry")},
        {"searchBox", tr("Via Search Box"), tr("Search by typing product name or code")},
    };
    bool first = true;
    for (const auto& m : methods) {
        if (!first) {
            auto* divider = new QFrame(searchCard);
            divider->setFrameShape(QFrame::HLine);
            searchColumn->addWidget(divider);
        }
        first = false;
        auto* radio = new QRadioButton(m.label, searchCard);
        radio->setObjectName(m.label);
        // A stored value that matches neither entry leaves both buttons unchecked until the user
        // picks one.
        radio->setChecked(values.productSearchMethod == m.value);
        group->addButton(radio);
        searchColumn->addWidget(radio);
        searchColumn->addWidget(note(m.line, searchCard));
        const std::string value = m.value;
        // A switch fires toggled on both buttons, off for the old one and on for the new one.
        // Testing for on makes that one save: going from productBox to searchBox writes only
        // searchBox.
        connect(radio, &QRadioButton::toggled, this, [value](bool on) {
            if (on)
                ShellEvents::installed().show(
                    ProductSettingWidgetState::saveSetting(SettingsKeys::productSearchMethod, value));
        });
    }
    layout->addWidget(searchCard);

    layout->addWidget(AdminControls::heading(tr("Search Behavior"), this));
    checkRow(tr("Search on Enter Only"), tr("Only search when Enter key is pressed (not on every keystroke)"),
             SettingsKeys::searchOnEnterOnly, values.searchOnEnterOnly, layout, this);

    layout->addWidget(AdminControls::heading(tr("Product Addition Method"), this));
    layout->addWidget(note(tr("Choose how products are added to the list"), this));
    auto* addition = new QComboBox(this);
    addition->setObjectName("Product Addition Method");
    addition->addItem(tr("New Row"), QStringLiteral("new"));
    addition->addItem(tr("Increase Quantity"), QStringLiteral("incQty"));
    // Another stored value shows no entry.
    addition->setCurrentIndex(addition->findData(QString::fromStdString(values.productAdditionMethod)));
    // activated is emitted for a choice by the user, not for setCurrentIndex, so showing the
    // stored value does not save it. What is written is the entry's data, such as incQty, not its
    // translated text.
    connect(addition, &QComboBox::activated, this, [addition](int index) {
        if (index < 0)
            return;
        ShellEvents::installed().show(ProductSettingWidgetState::saveSetting(
            SettingsKeys::productAdditionMethod, addition->itemData(index).toString().toStdString()));
    });
    layout->addWidget(addition);

    layout->addWidget(AdminControls::heading(tr("Print Settings"), this));
    checkRow(tr("Print Confirmation"), tr("Show confirmation dialog before printing"),
             SettingsKeys::printConfirmAlert, values.printConfirmAlert, layout, this);
    checkRow(tr("Print for Product Sold"), tr("Automatically print receipt when a product is sold"),
             SettingsKeys::printOnProductSold, values.printOnProductSold, layout, this);
    layout->addStretch();
}
