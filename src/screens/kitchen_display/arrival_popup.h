#pragma once

#include "screens/widgets/blurred_backdrop.h"

class QFrame;
class QVariantAnimation;
class RingingBell;

// The pop-up of a received waiter notification: the shared blurred veil
// over the whole main window with a card in the middle whose bell rocks and
// which shakes. It belongs to the window, not to the screen that showed it,
// and removes itself after its time, or at once when pressed (the press goes
// no further, so nothing beneath is touched through the veil).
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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ArrivalPopup(QWidget* window, const QString& title, const QString& message);
    void shake();
    void placeCard();

    QFrame* m_card;
    RingingBell* m_bell;
    QVariantAnimation* m_ring;
    int m_shakes = 0;
};
