#pragma once

#include "helpers/date_time.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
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
// a press held is given the keyboard focus a click gives (Qt gives it only
// to the window system's own press). An application event filter, the
// owner's child.
class PressHold : public QObject {
    Q_OBJECT
public:
    // Asked of each press, made at `at` (KeyTime::ofPress): decides the
    // keys the press does not join, and gives whether it falls within keys
    // still to be decided and so waits.
    using Waits = std::function<bool(DateTime at)>;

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
    };
    Waits m_waits;
    std::vector<Held> m_held;
    QPointer<QWidget> m_pressed; // the widget the held press on a window was for
    bool m_delivering = false;
};
