#include "controller/till_close.h"

TillClose::TillClose(PostsInFlight& posts, PrintsInFlight& prints, Limits limits, Timers::Scheduler* clock,
                     QObject* parent)
    : QObject(parent), m_posts(posts), m_prints(prints), m_limits(limits), m_clock(clock) {}

TillClose::Answer TillClose::close() {
    if (m_ending)
        return Answer::end;
    if (!m_waiting) {
        // Nothing new leaves once the cashier asked to close: a send begun
        // now could be cut off by the end, its answer unknown.
        m_posts.beginClosing();
        if (m_prints.any() || m_posts.anyHoldingExit()) {
            // Ending now would cut off the receipt of a sale just paid for
            // (or never print it), or end before its post left.
            m_waiting = true;
            connect(&m_prints, &PrintsInFlight::changed, this, &TillClose::reconsider, Qt::QueuedConnection);
            connect(&m_posts, &PostsInFlight::changed, this, &TillClose::reconsider, Qt::QueuedConnection);
            reconsider();
            return m_ending ? Answer::end : Answer::wait;
        }
    }
    // A second close ends at once, whatever still runs.
    beginEnd();
    return Answer::end;
}

void TillClose::reconsider() {
    if (m_ending)
        return;
    // Each printer gives up within its own limit: no limit of ours, so a
    // kitchen printer that is off never costs the receipt its time.
    if (m_prints.any()) {
        emit heldChanged();
        return;
    }
    if (!m_posts.anyHoldingExit()) {
        beginEnd();
        emit endBegun();
        return;
    }
    emit heldChanged();
    // The request's limit counts from the end of the printing, as the post
    // only leaves then, or from the close when that came later.
    if (!m_postLimitStarted) {
        m_postLimitStarted = true;
        after(m_limits.requestMs, [this] {
            if (m_ending)
                return;
            beginEnd();
            emit endBegun();
        });
    }
}

void TillClose::beginEnd() {
    m_ending = true;
    disconnect(&m_prints, nullptr, this, nullptr);
    disconnect(&m_posts, nullptr, this, nullptr);
    // Nothing leaves after this: a post whose request was not written gives
    // its claim back, so the sale is sent by the next Sync All rather than
    // read as "answer unknown". What is on its way is left to its answer.
    m_posts.stopUnsent();
    if (!m_posts.anySettling()) {
        end();
        return;
    }
    // A post that starts meanwhile (its printing just ended) is stopped too.
    connect(&m_posts, &PostsInFlight::changed, this, &TillClose::settle, Qt::QueuedConnection);
    after(m_limits.settleMs, [this] { end(); });
}

void TillClose::settle() {
    m_posts.stopUnsent();
    if (!m_posts.anySettling())
        end();
}

void TillClose::end() {
    if (m_ended)
        return;
    m_ended = true;
    disconnect(&m_posts, nullptr, this, nullptr);
    m_posts.markEnded();
    emit ended();
}

void TillClose::after(int ms, std::function<void()> fn) {
    if (m_clock)
        m_clock->singleShot(ms, this, std::move(fn));
    else
        Timers::singleShot(ms, this, std::move(fn));
}
