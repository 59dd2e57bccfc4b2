/*
 * Switches between settings panels with a row of chips. A press passes the chip's index to the
 * state, whose selectedChanged leads to showSelected, which marks the chip and replaces the panel
 * in the card. That index ties three things together: the order of the labels, the order of
 * m_chips and the cases in widgets().
 */
#include "screens/setting_widget/admin_tab.h"

#include "screens/setting_widget/admin_widget/admin_api_widget.h"
#include "screens/setting_widget/admin_widget/admin_server_widget.h"
#include "screens/setting_widget/admin_widget/dual_screen_settings_widget.h"
#include "screens/setting_widget/admin_widget/features_setting_widget.h"
#include "screens/setting_widget/admin_widget/image_upload_widget.h"
#include "screens/setting_widget/admin_widget/password_settings_widget.h"
#include "screens/setting_widget/admin_widget/pos_permissions_widget.h"
#include "screens/setting_widget/admin_widget/product_setting_widget.h"
#include "screens/setting_widget/admin_widget/waiter_ip_settings_widget.h"
#include "screens/setting_widget/connecting_printer.h"
#include "screens/setting_widget/printer_customization_settings.h"
#include "state/setting_widget/admin_tab_state.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const char* chipStyle =
    "QPushButton { background: #E0E0E0; color: black; border-radius: 14px; padding: 6px 14px; }"
    "QPushButton:checked { background: #1E88E5; color: white; }";
} // namespace

AdminTab::AdminTab(QWidget* parent)
    : QWidget(parent), m_state(new AdminTabState(this)), m_card(new QScrollArea(this)) {
    setObjectName("AdminTab");
    auto* layout = new QVBoxLayout(this);

    auto* chipScroll = new QScrollArea(this);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* chipRow = new QWidget(chipScroll);
    auto* chips = new QHBoxLayout(chipRow);
    const QStringList& labels = AdminTabState::labels();
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = new QPushButton(labels[i], chipRow);
        chip->setObjectName(labels[i]);
        chip->setCheckable(true);
        // Inside a dialog, an auto-default button could be pressed by the Enter key while the user
        // is typing in a panel.
        chip->setAutoDefault(false);
        chip->setStyleSheet(chipStyle);
        // A chip cannot be deselected: a press only ever selects.
        connect(chip, &QPushButton::clicked, this, [this, i] {
            m_state->select(i);
            // A checkable button has already toggled when clicked is emitted, so pressing the
            // selected chip has just unchecked it. Checking it here restores it without relying on
            // selectedChanged.
            m_chips[i]->setChecked(true);
        });
        chips->addWidget(chip);
        m_chips.push_back(chip);
    }
    chips->addStretch();
    chipScroll->setWidget(chipRow);
    // Measured only after the chips are added, since the size hint depends on them. The fixed
    // height keeps the strip one row high, and chips that do not fit are reached by scrolling
    // sideways.
    chipScroll->setFixedHeight(chipRow->sizeHint().height() + 8);
    layout->addWidget(chipScroll);

    m_card->setObjectName("AdminCard");
    m_card->setWidgetResizable(true);
    layout->addWidget(m_card, 1);
    connect(m_state, &AdminTabState::selectedChanged, this, &AdminTab::showSelected);
    // Called by hand once, because the signal reports later changes and not the selection the
    // state starts with.
    showSelected();
}

// Goes through click(), so it takes the same path as a user's press. An unknown label gives index
// -1 and is ignored.
void AdminTab::selectChip(const QString& label) {
    const int index = AdminTabState::labels().indexOf(label);
    if (index >= 0)
        m_chips[index]->click();
}

// The case numbers are positions in AdminTabState::labels(), so a label added or moved there needs
// the same change here. An index outside 0 to 9 gets the last panel. The panels are made without a
// parent; showSelected hands them to the card, which then owns them.
QWidget* AdminTab::widgets(int index) {
    switch (index) {
    case 0: {
        // The callback only records the choice: the panel stays as it is.
        auto onChoice = [state = m_state](std::string choice) { state->setStoreChoice(std::move(choice)); };
        return new AdminServerWidget(m_state->storeChoice(), onChoice, m_state->addressText());
    }
    case 1:
        return new AdminApiWidget();
    case 2:
        return new ConnectingPrinter();
    case 3:
        return new ImageUploadWidget();
    case 4:
        return new DualScreenSettingsWidget();
    case 5:
        return new ProductSettingWidget();
    case 6:
        return new PrinterCustomizationSettings();
    case 7:
        return new FeaturesSettingWidget();
    case 8:
        return new PasswordSettingsWidget();
    case 9:
        return new POSPermissionsWidget();
    default:
        return new WaiterIpSettingsWidget();
    }
}

void AdminTab::showSelected() {
    const int selected = m_state->selectedIndex();
    // The chips are not in an exclusive group, so the former one has to be unchecked explicitly.
    for (size_t i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(static_cast<int>(i) == selected);
    // Discards the shown panel with its state; the new one reads its settings again.
    if (QWidget* old = m_card->takeWidget())
        delete old;
    m_panel = widgets(selected);
    m_card->setWidget(m_panel);
}
