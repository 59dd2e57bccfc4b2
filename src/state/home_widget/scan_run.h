#pragma once

#include "state/home_widget/scan_burst.h"

#include <QObject>

#include <optional>
#include <string>

// The keys of a field as the ScanBurst rule judges them, and the two waits
// every field shares. A run with no Return is over endMs after its last
// press was made (its stamp, not when the till handled it): a key that joins
// it may still be on its way. The wait looks again once the event loop has
// handled the keys already waiting, so keys that came in while the till was
// busy still join their run. A burst acted on (taken) is remembered until
// the next key: a scanner's Return handled after its end (the till busy, the
// Return late by a little) is that burst's, and does nothing more.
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

    explicit ScanRun(QObject* parent = nullptr);

    // A key that typed `text`, made at `at` (KeyTime); gives whether it began
    // a new run (the one before it is then a person's keys).
    bool key(const std::string& text, DateTime at, bool autoRepeat = false);
    // A modifier pressed at `at`: part of the run's pace (ScanBurst::modifier).
    void modifier(DateTime at, bool autoRepeat = false);
    bool joins(DateTime at) const { return m_run.joins(at); }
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
    void wait();

    ScanBurst m_run;
    std::optional<DateTime> m_takenLast;
    long long m_serial = 0; // a newer press, or the run's end, overtakes an older wait
};
