#pragma once

#include <QPointer>
#include <QWidget>

class QPropertyAnimation;
class SubWindowRightState;

// The customer window's slideshow: a white card with one page per saved
// picture, sliding to the next on each interval. (The pane shows on the
// left of the window whatever its name says.)
class SubWindowRight : public QWidget {
    Q_OBJECT
public:
    explicit SubWindowRight(QWidget* parent = nullptr);

    SubWindowRightState& state() const { return *m_state; }
    // The page the view shows or is sliding to.
    int shownPage() const { return m_shownPage; }

    static constexpr int slideAnimationMs = 1000;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void slideTo(int page);
    void layoutPages();

    SubWindowRightState* m_state;
    QWidget* m_viewport = nullptr;
    QWidget* m_strip = nullptr;
    QPointer<QPropertyAnimation> m_animation;
    int m_shownPage = 0;
};
