#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Gives the keyboard back to a screen whenever a dialog opened over its
// window closes, and whenever the screen shows again (back from a screen
// over it, or new in its window's navigator): the window is raised and
// activated, and the keys go to the widget `typingTarget` names, or to the
// screen itself when it names none that shows. A window manager activates
// the window beneath a closed dialog; without one nothing does, and the
// next keys go nowhere.
//
// One application event filter watches the dialogs' hides, whoever opened
// them, so no dialog needs its own hand-back.
class FocusReturn : public QObject {
    Q_OBJECT
public:
    FocusReturn(QWidget* screen, std::function<QWidget*()> typingTarget);
    ~FocusReturn() override;

    // Now, unless the screen is hidden or a dialog or menu is still open
    // over it: that one has the keys until it closes in turn.
    void giveBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the window was opened from the screen's window, directly or
    // from a dialog that was.
    bool opensOver(const QWidget* window) const;
    bool dialogOpen() const;
    // After the event: the closing dialog has gone and Qt has moved the
    // focus on by then.
    void giveBackSoon();

    QWidget* m_screen;
    std::function<QWidget*()> m_typingTarget;
    bool m_pending = false;
};
