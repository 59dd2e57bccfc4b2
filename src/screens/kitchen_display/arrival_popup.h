#pragma once

#include "screens/kitchen_display/fitted_text.h"
#include "screens/widgets/blurred_backdrop.h"

class QFrame;
class QHBoxLayout;
class QVBoxLayout;
class DrawnTextLabel;
class QVariantAnimation;
class RingingBell;

// The pop-up of a received waiter notification: the shared blurred veil
// over the whole main window with a card in the middle whose bell rocks and
// which shakes. It belongs to the window, not to the screen that showed it,
// and removes itself after its time, or at once when pressed (the press goes
// no further, so nothing beneath is touched through the veil). The card fits
// the window whatever the texts' length: they wrap, inside a word when they
// must, and what does not fit is cut with "…".
class ArrivalPopup : public BlurredBackdrop {
    Q_OBJECT
public:
    // Inserted over `window`'s content at once.
    static ArrivalPopup* show(QWidget* window, const QString& title, const QString& message);

    QFrame* card() const { return m_card; }
    RingingBell* bell() const { return m_bell; }
    // How often the card has shaken so far.
    int shakes() const { return m_shakes; }

    static constexpr qreal blurSigma = 6;
    static constexpr qreal veilTint = 0.38;
    // The card's widest, and its least distance from the window's edges.
    static constexpr int maxCardWidth = 880;
    static constexpr int windowMargin = 32;
    static constexpr int maxTitleLines = 2;
    static constexpr int maxMessageLines = 8;

    // `text` broken into lines no wider than `width` in `font`, at most
    // `maxLines` of them, the last cut with "…" when the text goes on, laid
    // out to be drawn as it is. Costs about one layout of the lines' worth
    // of that text, whatever its length and writing (colour emoji laid out
    // as boxes of their width, see ClusterPictures): only the grapheme
    // clusters that could show are looked at (at most 4 UTF-16 units for
    // each 3 pixels of the lines), and of
    // them only as many are laid out as fill the lines, first as if each
    // were an em wide, then while lines are left more after the last whole
    // line. The text's line breaks are kept, and zero-width characters and
    // what a cluster holds past 32 units are not counted.
    static FittedText fitText(const QString& text, const QFont& font, int width, int maxLines);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ArrivalPopup(QWidget* window, const QString& title, const QString& message);
    void shake();
    void placeCard();
    void fitTexts();

    QString m_title;
    QString m_message;
    QFrame* m_card;
    RingingBell* m_bell;
    DrawnTextLabel* m_titleLabel = nullptr;
    DrawnTextLabel* m_messageLabel = nullptr;
    QHBoxLayout* m_row = nullptr;
    QVBoxLayout* m_texts = nullptr;
    // The texts' width, the message's height and plain lines they were
    // fitted to, and whether its lines were too tall for that many.
    int m_fittedWidth = -1;
    int m_fittedFree = -1;
    int m_plainLines = 0;
    bool m_fewerLines = false;
    // How far aside the shake has the card, in 2 % of its width.
    qreal m_aside = 0;
    QVariantAnimation* m_ring;
    int m_shakes = 0;
};
