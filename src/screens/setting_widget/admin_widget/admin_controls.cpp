/*
 * Builds the admin panels' inputs, buttons and headings from plain arguments, filling the option
 * structs the widgets take, and gives each input and button an object name to be found by.
 */
#include "screens/setting_widget/admin_widget/admin_controls.h"

namespace AdminControls {

AppInput* input(const QString& hint, const QString& label, Qt::InputMethodHints keyboard, bool password,
                QWidget* parent) {
    AppInputOptions options;
    options.hint = hint;
    options.label = label;
    options.keyboard = keyboard;
    options.password = password;
    auto* field = new AppInput(options, parent);
    // Unlabelled fields with the same hint get the same name here, so a caller that has several
    // must set its own names afterwards.
    field->setObjectName(label.isEmpty() ? hint : label);
    return field;
}

AppButton* button(const QString& label, ButtonType type, ButtonSize size, std::function<void()> onPressed,
                  QWidget* parent) {
    AppButtonOptions options;
    options.label = label;
    options.type = type;
    options.size = size;
    options.onPressed = std::move(onPressed);
    auto* b = new AppButton(options, parent);
    b->setObjectName(label);
    return b;
}

QLabel* heading(const QString& text, QWidget* parent, int pixelSize) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

} // namespace AdminControls
