#pragma once

#include "helpers/date_time.h"

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEvent;
class QWidget;

// A click never types or splits a code. A mouse or touch press (a double
// click's too) made while a field's keys are not yet decided by the rule
// (ScanRun::pressWaits) may fall between two keys of a code: it waits, with
// every pointer event after it, and once the keys are decided they act in
// order, each on what it was addressed to while that lasts. A press made
// past the rule's gap has every key made before it come: the keys are
// decided as at their end before it acts. A mouse event on a window is
// held for the widget it was for, so the click acts on what was clicked;
// a press held is given the keyboard focus a click gives, and a release
// made after the press acted goes where the press went (Qt does either only
// for a press it handed on itself). An application event filter, the
// owner's child.
class PressHold : public QObject {
    Q_OBJECT
public:
    // A widget whose children are filled anew with what they show (the
    // product grid's cards, recycled by position): a press held for one of
    // them is aimed, when it acts, at what that child showed when pressed.
    class Recycles {
    public:
        // Asked as a press on `pressed` (within this widget) is held: what
        // gives, when it acts, the widget it acts on then (null: none, what
        // it was for is gone or acted without one). Empty: it stays with
        // `pressed`.
        virtual std::function<QWidget*()> aimOf(QWidget* pressed) = 0;

    protected:
        ~Recycles() = default;
    };

    // What a press finds of the keys before it.
    enum class Finds {
        none,    // no keys still to be decided: it acts as the window system hands it on
        decided, // keys it does not join, decided as it came: it acts after them
        waits,   // keys it may fall within: it waits until they are decided
    };
    // Asked of each press, made at `at` (KeyTime::ofPress): decides the
    // keys the press does not join.
    using Waits = std::function<Finds(DateTime at)>;

    PressHold(QObject* owner, Waits waits);
    ~PressHold() override;

    // A press: mouse button, double click or touch begin.
    static bool isPress(const QEvent& event);
    bool holding() const { return !m_held.empty(); }
    // The keys are decided: what was held acts, in order.
    void deliver();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Held {
        QPointer<QObject> to;
        std::unique_ptr<QEvent> event;
        bool fromWindowSystem;
        bool forPressed; // for the widget the first press was made on (m_aim)
    };
    // Keeps a pointer event until the keys are decided.
    void keep(QObject* watched, const QEvent& event);
    // A mouse event on a window after the held press acted, before its
    // release: for the widget the press acted on.
    bool followPress(QObject* watched, QEvent* event);

    Waits m_waits;
    std::vector<Held> m_held;
    QPointer<QWidget> m_pressed;     // the widget the held press on a window was for
    QPointF m_pressedAt;             // its top left on the screen as it was pressed
    std::function<QWidget*()> m_aim; // what m_pressed showed, when it is recycled
    // A held press acted while its button was still down: its release, when
    // it comes, is for the widget the press acted on (none when it is gone
    // or the press acted without one), at the spot in it the press was. The
    // window never saw the press.
    struct Down {
        QPointer<QWidget> widget;
        QPointF origin; // the widget's top left on the screen, as the press had it
    };
    std::optional<Down> m_down;
    bool m_delivering = false;
};
