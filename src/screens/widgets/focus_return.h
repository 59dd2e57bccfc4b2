#pragma once

#include <QObject>

#include <functional>

class QWidget;
class QWindow;

// Keeps the keyboard with the window on top over a screen. A dialog opened
// over the screen's window is raised and activated as it shows, and keeps
// the field it chose (its focus widget). Whenever such a dialog closes, the
// dialog still open beneath it takes the keys again, or, with none left,
// the screen does, as it does whenever it shows again (back from a screen
// over it, or new in its window's navigator): the window is raised and
// activated, and the keys go to the widget `typingTarget` names, or to the
// screen itself when it names none that shows. A window manager activates
// a new window, and the one beneath a closed one; without one nothing
// does, and the keys stay with a window a modal dialog blocks.
//
// A click on the screen's window beside a modal dialog over it makes the X
// plug-in activate the clicked window, and Qt's relay of the keyboard to the
// modal dialog finds none for a window-modal one (the offer): the keys would
// reach a blocked window and be dropped. Whenever the screen's window gets
// the keyboard while such a dialog is open, the dialog takes it back.
//
// One application event filter watches the dialogs' shows and hides,
// whoever opened them, so no dialog needs its own.
class FocusReturn : public QObject {
    Q_OBJECT
public:
    FocusReturn(QWidget* screen, std::function<QWidget*()> typingTarget);
    ~FocusReturn() override;

    // Now, unless the screen is hidden or a menu is open: a dialog still
    // open over it takes the keys instead, until it closes in turn.
    void giveBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the window was opened from the screen's window, directly or
    // from a dialog that was.
    bool opensOver(const QWidget* window) const;
    // Whether the window was opened from `beneath`, directly or from a
    // dialog that was.
    static bool opensOver(const QWidget* window, const QWidget* beneath);
    bool dialogOpen() const;
    // The dialog over the screen that takes the keys: the modal one on top,
    // else one no other open dialog lies over. Null when none is open over
    // the screen, or when a modal dialog from elsewhere blocks it.
    QWidget* dialogOnTop() const;
    static void activate(QWidget* window);
    // The keyboard came to `focus`: back to the modal dialog over the screen
    // when it is the screen's blocked window.
    void keysToModal(QWindow* focus);
    // After the show: only a window that shows can be activated.
    void handOverSoon(QWidget* dialog);
    // After the event: the closing dialog has gone and Qt has moved the
    // focus on by then.
    void giveBackSoon();

    QWidget* m_screen;
    std::function<QWidget*()> m_typingTarget;
    bool m_pending = false;
};
