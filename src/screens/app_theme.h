#pragma once

#include <QFont>

class QApplication;

// The look of the whole program: a light scheme on the primary blue, one
// Arabic-capable font family, left-to-right layout in both languages, and
// tooltips above their target after half a second, for five seconds.
namespace AppTheme {

// Fonts tried in order; Qt shapes Arabic runs right to left inside a line.
QFont font();
void apply(QApplication& app);

inline constexpr int toolTipWakeUpMs = 500;
inline constexpr int toolTipDurationMs = 5000;

} // namespace AppTheme
