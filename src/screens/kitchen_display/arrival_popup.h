#pragma once

#include <QWidget>

class QLabel;
class QFrame;
class QVariantAnimation;

// The pop-up of a received waiter notification: a veil over the whole main
// window (its content blurred, darkened, taking every click) with a card in
// the middle that rings and shakes. It belongs to the window, not to the
// screen that showed it, and removes itself after its time.
class ArrivalPopup : public QWidget {
    Q_OBJECT
public:
    // Inserted over `window`'s content at once.
    static ArrivalPopup* show(QWidget* window, const QString& title, const QString& message);

    QFrame* card() const { return m_card; }
    // How often the card has shaken so far.
    int shakes() const { return m_shakes; }
    // Qt's blur radius for the backdrop's sigma of 6 (Qt's radius is about
    // twice the Gaussian sigma).
    static constexpr qreal blurRadius = 12.0;
    static constexpr int veilAlpha = 97; // 38 % of 255

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ArrivalPopup(QWidget* window, const QString& title, const QString& message);
    void grabBackdrop();
    void shake();
    void placeCard();

    QPixmap m_backdrop;
    QFrame* m_card;
    QLabel* m_bell;
    QVariantAnimation* m_ring;
    int m_shakes = 0;
};
