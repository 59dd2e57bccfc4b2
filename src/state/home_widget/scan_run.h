#pragma once

#include "state/home_widget/busy_hold.h"
#include "state/home_widget/scan_burst.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>

// The keys of a field as the ScanBurst rule judges them, and the two waits
// every field shares. A run with no Return is over endMs after its last
// press was made (its stamp, not when the till handled it): a key that joins
// it may still be on its way. A burst acted on (taken) is remembered until
// the next key: a scanner's Return handled after its end (the till busy, the
// Return late by a little) is that burst's, and does nothing more.
//
// A till that was busy (stopped, or starved of the processor) past a run's
// end has keys made meanwhile still to read: some already in the event
// loop's queue, some still with the window system, read only after the till
// goes on. So the end is not decided at once when the till was busy: its
// waits, or a key's handling, later than busyMs beyond what was due (a key:
// beyond the window system's hand-over) hold the end (BusyHold) until
// settleMs after the till is free again, and the keys that come meanwhile
// join the run by their stamps. A till busy again and again holds it no
// more than maxSettleMs from the first busy moment after the run's last
// key. A till that is not busy ends the run endMs after its last key was
// made, so a person's key shows within 100 ms.
//
// A key that does not join the run ends it as well: no key made before it
// is still to come, so whoever holds the run decides it then, as at its
// end, before the key begins a run of its own (endedBy).
class ScanRun : public QObject {
    Q_OBJECT
public:
    // The window system hands a key on up to 20 ms after it was made: a key
    // made within the rule's gap may reach the till that much later. A window
    // system stopped for longer is late for every key, and no wait covers it.
    static constexpr int handOverMs = 20;
    // No more than 100 ms, so a person's key held by a field's ScanBurstFilter
    // shows within it.
    static constexpr int endMs = ScanBurst::maxGapMs + handOverMs;
    static constexpr int busyMs = BusyHold::busyMs;
    static constexpr int settleMs = BusyHold::settleMs;
    static constexpr int maxSettleMs = BusyHold::maxSettleMs;
    // How often a pending end looks whether the till is busy: a stop that
    // began before a key joining the run was made is seen, however close to
    // the run's end it ends.
    static constexpr int lookMs = 10;

    explicit ScanRun(QObject* parent = nullptr);

    // A key that typed `text`, made at `at` (KeyTime); gives whether it began
    // a new run (the one before it is then a person's keys).
    bool key(const std::string& text, DateTime at, bool autoRepeat = false);
    // A modifier pressed at `at`: part of the run's pace (ScanBurst::modifier).
    void modifier(DateTime at, bool autoRepeat = false);
    bool joins(DateTime at) const { return m_run.joins(at); }
    // A press made at `at` (a key, Enter or a modifier) ends the run before
    // it is counted: the run holds keys and the press does not join it.
    bool endedBy(DateTime at) const { return m_run.last() && !m_run.joins(at); }
    // A mouse or touch press made at `at` falls within the run: a key of the
    // same code may still follow it, so the press waits until the run is
    // decided (at its end or at a key that does not join). A press past the
    // gap is endedBy: the run is decided before it acts.
    bool pressWaits(DateTime at) const { return m_run.joins(at); }
    // Enter at `at` is the Return of the burst just keyed.
    bool isBurstsReturn(DateTime at) const { return m_run.endsBurst(at); }
    // Enter at `at` is the Return of the burst taken last.
    bool isTakensReturn(DateTime at) const;
    void forgetTaken() { m_takenLast.reset(); }
    // The run is acted on as a burst: its Return is known from now on.
    void taken() { m_takenLast = m_run.last(); }
    // The run is over (taken, typed or dropped): its wait falls due for nothing.
    void clear();
    const ScanBurst& run() const { return m_run; }

signals:
    // No press made within endMs of the run's last: whether it is a burst.
    void over(bool burst);

private:
    // The run's last press was made at `at`, handled now.
    void wait(DateTime at);
    // Looks again in at most lookMs from `from` whether the end is due.
    void look(long long serial, std::int64_t from);

    ScanBurst m_run;
    std::optional<DateTime> m_takenLast;
    long long m_serial = 0; // a newer press, or the run's end, overtakes an older wait
    // On the clock's steady line (Clock::steadyMicros).
    std::int64_t m_endDue = 0;
    BusyHold m_hold; // bound from the first busy moment since the run's last key
};
