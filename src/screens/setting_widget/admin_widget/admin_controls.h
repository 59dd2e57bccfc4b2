#pragma once

#include "screens/widgets/app_button.h"
#include "screens/widgets/app_input.h"

#include <QLabel>

// The few controls the admin panels share, named for tests by their label
// (else their hint).
namespace AdminControls {

AppInput* input(const QString& hint, const QString& label, Qt::InputMethodHints keyboard, bool password,
                QWidget* parent);
AppButton* button(const QString& label, ButtonType type, ButtonSize size, std::function<void()> onPressed,
                  QWidget* parent);
QLabel* heading(const QString& text, QWidget* parent, int pixelSize = 16);

} // namespace AdminControls
