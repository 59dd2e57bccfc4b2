#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QStyle>

// The few line symbols the shell draws itself (no icon theme is assumed on the
// shop's machines).
enum class Symbol { person, lock, gear, plus, eye, eyeOff, receipt, openLock, verifiedUser };

namespace Symbols {

// The symbol in the given colour, drawn for the given side in pixels.
QIcon icon(Symbol symbol, const QColor& color = Qt::black, int side = 48);

// A standard icon of the application's style, decoded at its first use and
// shared by every later one (a screen of cards shows it on each card).
QIcon standard(QStyle::StandardPixmap which);

// Any icon recoloured to one colour (its shape kept), at the given side.
QPixmap tinted(const QIcon& icon, const QColor& color, int side, qreal devicePixelRatio = 1.0);

} // namespace Symbols
