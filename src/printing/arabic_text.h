#pragma once

#include <QImage>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Draws text the printer's character set cannot hold (Arabic above all) into
// pictures 600 pixels wide that are printed as bit images. Bold, black on
// white, in "Times new roman" with Naskh for Arabic and Noto Serif for the
// rest where that family is missing; sizes are pixels (72 dpi points).
class ArabicText {
public:
    enum class Align { left, right, center, justify };

    static constexpr int pictureWidth = 600;

    // The text as one paragraph, vertically centred in a picture of `height`;
    // a paragraph of several lines overflows and is cut at the edges. The
    // font size is 0.7 of `nominalSize`. Nothing when the picture does not
    // turn into an image.
    static std::optional<QImage> render(std::string_view text, int height, Align align, double nominalSize);

    // One label per column, each centred in its stretch of the 576-dot
    // paper, with a full stop at each end, so the labels stand under the
    // columns of a row above them whatever their script's direction.
    struct Label {
        std::string text;
        int left = 0;  // dots
        int width = 0; // dots
    };
    static std::optional<QImage> renderLabels(const std::vector<Label>& labels, int height,
                                              double nominalSize);

    // How the text is laid out at that size: its line count in 600 pixels,
    // and the family of each glyph run in order.
    static int lineCount(std::string_view text, double nominalSize, Align align = Align::left);
    static QStringList glyphFamilies(std::string_view text, double nominalSize);

    // At least one character between U+0600 and U+06FF.
    static bool containsArabic(std::string_view utf8);
};
