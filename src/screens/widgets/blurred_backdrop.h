#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

class QGraphicsBlurEffect;

// A veil over a whole window: the window's other content drawn blurred
// (live, so what changes beneath shows) under a black tint. The veil takes
// every click, follows the window's size and stays above content added
// later. Its blur goes when it goes; another veil still over the window
// then blurs again.
class BlurredBackdrop : public QWidget {
    Q_OBJECT
public:
    // sigma: of the Gaussian blur; tint: the black's opacity (0 to 1).
    BlurredBackdrop(QWidget* window, qreal sigma, qreal tint);
    ~BlurredBackdrop() override;

    // Qt's blur radius for a Gaussian sigma: Qt's radius is about twice the sigma.
    static constexpr qreal blurRadiusFor(qreal sigma) { return 2 * sigma; }
    qreal blurRadius() const { return m_blurRadius; }
    QColor tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void blurBeneath();

    qreal m_blurRadius;
    QColor m_tint;
    // The window's widgets this veil blurred (it leaves others' effects alone).
    std::vector<QPointer<QWidget>> m_blurred;
};
