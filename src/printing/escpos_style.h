#pragma once

// How a piece of ticket text is printed. A plain aggregate so layouts can
// write `EscPosStyle{.align = EscPosAlign::center, .bold = true}`.
enum class EscPosAlign { left, center, right };

// Font A is the normal font (12 dots a character), font B the small one (9).
enum class EscPosFont { a, b };

struct EscPosStyle {
    EscPosAlign align = EscPosAlign::left;
    bool bold = false;
    bool reverse = false;
    EscPosFont font = EscPosFont::a;
    // Character magnification, 1 or 2 each.
    int width = 1;
    int height = 1;

    bool operator==(const EscPosStyle&) const = default;
};

// The reversed, double-size band that heads a receipt and a kitchen ticket.
inline constexpr EscPosStyle titleBand{
    .align = EscPosAlign::center, .bold = true, .reverse = true, .width = 2, .height = 2};
