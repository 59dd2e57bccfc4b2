#pragma once

#include "controller/posts_in_flight.h"
#include "controller/prints_in_flight.h"
#include "helpers/timers.h"

#include <QObject>

#include <functional>

// The rule of the till's close, apart from any window: what a close waits
// for, how long, what it stops and when the program may end. The window
// shows the notice, holds back input and asks this.
//
// From the first close no post begins but one that holds the close (a
// checkout's, begun or beginning as its printing ends). The close waits
// while a print runs (a checkout's tickets, the register report: each
// printer gives up by its own limit) and then while a post holds it, at
// most the request's limit from the end of the printing. A second close, or
// nothing left to wait for, begins the end: every post whose request has
// not left is stopped and gives its claim back; the end waits for those,
// and for answered posts writing their marks, at most the settle limit, and
// then says the program may end.
class TillClose : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int requestMs = 0;   // a post that holds the close is given up after this without an answer
        int settleMs = 1000; // the end waits this long for stopped posts to settle
    };
    enum class Answer {
        wait, // the close waits: the window stays, saying what for
        end,  // the window goes; the program ends at ended()
    };

    // `clock` runs the limits; the process's timers when null.
    TillClose(PostsInFlight& posts, PrintsInFlight& prints, Limits limits, Timers::Scheduler* clock = nullptr,
              QObject* parent = nullptr);

    // A close of the window.
    Answer close();
    // A first close waits (and the end has not begun).
    bool waiting() const { return m_waiting && !m_ending; }
    bool ending() const { return m_ending; }
    bool isEnded() const { return m_ended; }

signals:
    // While the close waits: what holds it changed (a print went on to
    // another step, a post began, left or ended).
    void heldChanged();
    // The end began by itself (nothing holds the close any longer, or the
    // post's limit passed): the window closes.
    void endBegun();
    // The posts stopped at the end settled, or the settle limit passed: the
    // program may end. Said once.
    void ended();

private:
    void reconsider();
    void beginEnd();
    void settle();
    void end();
    void after(int ms, std::function<void()> fn);

    PostsInFlight& m_posts;
    PrintsInFlight& m_prints;
    Limits m_limits;
    Timers::Scheduler* m_clock;
    bool m_waiting = false;
    bool m_postLimitStarted = false;
    bool m_ending = false;
    bool m_ended = false;
};
