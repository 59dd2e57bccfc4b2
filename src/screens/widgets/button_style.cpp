/*
 * Turns the control options into colours, measures, radii and names by using each enum value as an
 * index into a constant table. Colours, sizes and styles keep their names in the same row as their
 * values, so a lookup and its text cannot drift apart. A new enum value needs its row at the same
 * position.
 */
#include "screens/widgets/button_style.h"

#include <array>

namespace {

struct TypeRow {
    const char* name;
    QRgb background;
    QRgb label;
};
constexpr std::array<TypeRow, 7> kTypes{{
    {"primary", 0xFF05549B, 0xFFFFFFFF},
    {"secondary", 0xFFCDDDED, 0xFF05549B},
    {"danger", 0xFFDC3545, 0xFFFFFFFF},
    {"warning", 0xFFFF9200, 0xFFFFFFFF},
    {"info", 0xFF17A2B8, 0xFFFFFFFF},
    {"success", 0xFF28A745, 0xFFFFFFFF},
    {"light", 0xFFF5F5F5, 0xFF000000},
}};

struct SizeRow {
    const char* name;
    ButtonMeasures measures;
};
// The three numbers are font size, minimum height and minimum width: sm means 12, 40 and 100.
constexpr std::array<SizeRow, 5> kSizes{{
    {"xsm", {8, 30, 60}},
    {"sm", {12, 40, 100}},
    {"normal", {16, 50, 130}},
    {"lg", {18, 60, 150}},
    {"xl", {20, 70, 200}},
}};

struct StyleRow {
    const char* name;
    int radius;
    bool outlined;
};
// The floatingIcon row has radius 0; floatingRadius works from the shape and the side instead.
constexpr std::array<StyleRow, 5> kStyles{{
    {"normal", 6, false},
    {"rounded", 30, false},
    {"outlined", 6, true},
    {"roundedOutlined", 30, true},
    {"floatingIcon", 0, false},
}};

constexpr std::array<const char*, 2> kWidths{"fit", "full"};
constexpr std::array<const char*, 3> kShapes{"circle", "square", "rounded"};

// A scoped enum does not convert to an integer by itself. The callers index with at(), so a value
// without a row throws std::out_of_range instead of reading past the table.
template <typename E> size_t index(E value) {
    return static_cast<size_t>(value);
}

QString joined(const char* enumName, const char* valueName) {
    return QString::fromLatin1(enumName) + '.' + QString::fromLatin1(valueName);
}

} // namespace

namespace ButtonStyle {

ButtonColors colors(ButtonType type) {
    const auto& row = kTypes.at(index(type));
    return {QColor::fromRgba(row.background), QColor::fromRgba(row.label)};
}

ButtonMeasures measures(ButtonSize size) {
    return kSizes.at(index(size)).measures;
}

int cornerRadius(ButtonStyleType style) {
    return kStyles.at(index(style)).radius;
}

bool isOutlined(ButtonStyleType style) {
    return kStyles.at(index(style)).outlined;
}

// Only the circle depends on the side: 50 gives 25, and an odd 25 gives 12. The return after the
// switch serves values outside the enumerators, which get square corners.
int floatingRadius(FloatingIconShape shape, int side) {
    switch (shape) {
    case FloatingIconShape::circle:
        return side / 2;
    case FloatingIconShape::square:
        return 0;
    case FloatingIconShape::rounded:
        return 10;
    }
    return 0;
}

QString text(ButtonType value) {
    return joined("ButtonType", kTypes.at(index(value)).name);
}
QString text(ButtonSize value) {
    return joined("ButtonSize", kSizes.at(index(value)).name);
}
QString text(ButtonStyleType value) {
    return joined("ButtonStyleType", kStyles.at(index(value)).name);
}
QString text(WidthOption value) {
    return joined("WidthOption", kWidths.at(index(value)));
}
QString text(FloatingIconShape value) {
    return joined("FloatingIconShape", kShapes.at(index(value)));
}
// The enum has a single value, so the argument is not looked at and no table is needed.
QString text(InputStyle) {
    return joined("InputStyle", "floating");
}

} // namespace ButtonStyle
