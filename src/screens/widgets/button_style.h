#pragma once

#include <QColor>
#include <QString>

// Options of the shared controls, with the colours and measures each value
// stands for. Declaration order matters: it indexes the tables.
enum class ButtonType { primary, secondary, danger, warning, info, success, light };
enum class ButtonSize { xsm, sm, normal, lg, xl };
enum class ButtonStyleType { normal, rounded, outlined, roundedOutlined, floatingIcon };
enum class WidthOption { fit, full };
enum class FloatingIconShape { circle, square, rounded };
enum class InputStyle { floating };

struct ButtonColors {
    QColor background; // also the outline and the floating button's fill
    QColor label;
};

struct ButtonMeasures {
    int fontSize; // label, in logical pixels
    int height;   // minimum height, and the side of a floating button
    int width;    // minimum width
};

namespace ButtonStyle {

ButtonColors colors(ButtonType type);
ButtonMeasures measures(ButtonSize size);
// 30 for the rounded styles, 6 for the others.
int cornerRadius(ButtonStyleType style);
bool isOutlined(ButtonStyleType style);
// Corner radius of a floating button of the given side.
int floatingRadius(FloatingIconShape shape, int side);

// "ButtonType.primary" and the like.
QString text(ButtonType value);
QString text(ButtonSize value);
QString text(ButtonStyleType value);
QString text(WidthOption value);
QString text(FloatingIconShape value);
QString text(InputStyle value);

// The primary colour of the whole program.
inline QColor primaryColor() {
    return QColor(0xFF05549B);
}

} // namespace ButtonStyle
