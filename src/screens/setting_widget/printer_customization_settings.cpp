/*
 * Shows one check box per entry of PrinterCustomizationSettingsState::switches() and keeps it in
 * step with the state. A click calls setValue, and the state's changed signal leads to redraw,
 * which reads every value again. Boxes and entries are paired by position, so m_switches must keep
 * the order of switches().
 */
#include "screens/setting_widget/printer_customization_settings.h"

#include "state/setting_widget/printer_customization_settings_state.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

PrinterCustomizationSettings::PrinterCustomizationSettings(QWidget* parent)
    : QWidget(parent), m_state(new PrinterCustomizationSettingsState(this)) {
    setObjectName("PrinterCustomizationSettings");
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("Receipt Content Customization"), this);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    title->setFont(font);
    layout->addWidget(title);
    auto* subtitle = new QLabel(tr("Select which information to include on printed receipts"), this);
    subtitle->setStyleSheet(QStringLiteral("color: grey;"));
    layout->addWidget(subtitle);

    const auto& switches = PrinterCustomizationSettingsState::switches();
    // The last entry gets no divider below it: in a list of three that is i = 2, where i + 1
    // equals the size.
    for (size_t i = 0; i < switches.size(); ++i)
        m_switches.push_back(_buildSettingSwitch(switches[i].key, QString::fromUtf8(switches[i].label),
                                                 i + 1 == switches.size()));
    layout->addStretch();

    connect(m_state, &PrinterCustomizationSettingsState::changed, this,
            &PrinterCustomizationSettings::redraw);
    // Called last, so that the boxes exist and redraw is connected when the state reports its
    // values.
    m_state->open();
}

QCheckBox* PrinterCustomizationSettings::_buildSettingSwitch(const char* key, const QString& label,
                                                             bool isLastItem) {
    // The cast relies on the constructor having installed a QVBoxLayout before it builds the
    // switches.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    auto* check = new QCheckBox(label, this);
    check->setObjectName(key);
    // Set before the connection is made, so the first value is not sent back to the state.
    check->setChecked(m_state->value(key));
    const std::string name = key;
    connect(check, &QCheckBox::toggled, this, [this, name](bool on) { m_state->setValue(name, on); });
    layout->addWidget(check);
    if (!isLastItem) {
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        layout->addWidget(divider);
    }
    return check;
}

void PrinterCustomizationSettings::redraw() {
    const auto& switches = PrinterCustomizationSettingsState::switches();
    for (size_t i = 0; i < switches.size(); ++i) {
        // Keeps setChecked from emitting toggled, which would write each value just read back
        // through setValue.
        const QSignalBlocker blocker(m_switches[i]);
        m_switches[i]->setChecked(m_state->value(switches[i].key));
    }
}
