/*
 * Edits four text settings and a check box through a state object. The texts live in the line
 * edits until Save gathers them, while the box passes each change to the state at once. Loading
 * and Reset both end in showTexts, which fills the fields and the box from the state.
 */
#include "screens/setting_widget/admin_widget/dual_screen_settings_widget.h"

#include "screens/setting_widget/admin_widget/admin_controls.h"
#include "state/setting_widget/admin_widget/dual_screen_settings_widget_state.h"
#include "shell/shell_events.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

DualScreenSettingsWidget::DualScreenSettingsWidget(QWidget* parent)
    : QWidget(parent), m_state(new DualScreenSettingsWidgetState(this)) {
    setObjectName("DualScreenSettingsWidget");
    auto* layout = new QVBoxLayout(this);
    // Field i carries label i, and Save and showTexts use the same index, so the order of labels()
    // fixes which text is which setting.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i] = _buildTextField(DualScreenSettingsWidgetState::labels()[i]);
        layout->addWidget(m_fields[i]);
    }
    m_show = new QCheckBox(tr("Show Sub Window"), this);
    // The object name is left untranslated, so a lookup by name works in any language.
    m_show->setObjectName("Show Sub Window");
    layout->addWidget(m_show);
    connect(m_show, &QCheckBox::toggled, this, [this](bool on) { m_state->setShowSubWindow(on); });

    auto* buttons = new QHBoxLayout();
    AppButton* save = AdminControls::button(
        tr("Save"), ButtonType::success, ButtonSize::normal,
        [this] {
            DualScreenSettingsWidgetState::Texts texts;
            // Reads the texts at the time of the click and passes them on unchecked. The box is
            // not among them because the state already has its value.
            for (size_t i = 0; i < m_fields.size(); ++i)
                texts[i] = m_fields[i]->text().toStdString();
            ShellEvents::installed().show(m_state->saveSettings(texts));
        },
        this);
    AppButton* reset = AdminControls::button(
        tr("Reset"), ButtonType::danger, ButtonSize::normal,
        [this] {
            ScreenOutcome outcome = ScreenOutcome::done();
            // The fields show the reset values before the outcome is reported.
            showTexts(m_state->resetSettings(outcome));
            ShellEvents::installed().show(outcome);
        },
        this);
    buttons->addWidget(save, 1);
    buttons->addWidget(reset, 1);
    layout->addLayout(buttons);
    layout->addStretch();

    showTexts(m_state->loadSettings());
}

QLineEdit* DualScreenSettingsWidget::_buildTextField(const QString& label) {
    auto* field = new QLineEdit(this);
    field->setObjectName(label);
    field->setPlaceholderText(label);
    // This hint suits an on-screen keyboard to numbers but does not reject other characters, so
    // the texts may hold anything.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

void DualScreenSettingsWidget::showTexts(const std::array<std::string, 4>& texts) {
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(QString::fromStdString(texts[i]));
    // Edits of the box are held by the state; showing them must not count as an edit.
    const QSignalBlocker block(m_show);
    m_show->setChecked(m_state->showSubWindow());
}
