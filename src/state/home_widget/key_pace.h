#pragma once

#include "state/home_widget/busy_hold.h"
#include "state/home_widget/scan_run.h"

#include <QObject>

#include <optional>
#include <string>

// The pace of the keys in the search box, and what it says of the text.
// Keys are timed when they were made (KeyTime), so a busy till changes
// nothing of what they are.
//
// A text is ended by Enter, by the end of a scanner's burst (the ScanBurst
// rule, the one every field uses, and no key for longer after the last:
// ScanRun), or by being set whole (a suggestion, a chip, the pane's own
// clear). A person's keys (one more than the burst's
// gap after the one before) leave it open, however long the pause after
// them: only an ended text may be acted on by itself (a single hit added, a
// one-product list cleared). A scanner's run broken by a late key counts as
// a person's. A burst is a code of its own: typed after a text that was not
// ended, it replaces that text (burstText()).
//
// A key pressed in the box that does not join the run (the next code's
// first key or Shift, a person's next key) ends the run first, as its own
// end would (pressed): a burst is a code of its own, ended before the key
// changes the text, so the next code never replaces it.
//
// A mouse or touch press made within the rule's gap after the run's last
// key waits until the run is decided (pointerPressed, runDecided), so a click
// after a code acts after the code's look-up has begun.
//
// Keys are still coming while one came within typingRestMs; the new
// product's offer waits for that rest (keysRested). A rest that falls due
// while the till is busy waits for the keys the window system still holds
// (BusyHold), at most ScanRun::maxSettleMs from the first late wait.
class KeyPace : public QObject {
    Q_OBJECT
public:
    // No key for this long after a burst's last key: the burst is over.
    static constexpr int burstEndMs = ScanRun::endMs;

    explicit KeyPace(QObject* parent = nullptr);

    // A key made at `at` (KeyTime) changed the text to `text`: it is open
    // again. `typed` is what the key typed (none given: what the edit added
    // at the end of the text, else the text).
    // A key flagged as repeated is judged as the rule says (ScanBurst).
    void key(const std::string& text, DateTime at, std::optional<std::string> typed = std::nullopt,
             bool autoRepeat = false);
    // A key made at `at` is pressed in the box, before what it types is in
    // the text: a run it does not join is over (a burst ends the text:
    // burstEnded). A modifier is part of the keys' pace.
    void pressed(DateTime at, bool modifier = false, bool autoRepeat = false);
    // A mouse or touch press made at `at`: a run it does not join is decided
    // now, as at its end (a burst ends the text: burstEnded). Gives whether
    // the press falls within the run and so waits until runDecided.
    bool pointerPressed(DateTime at);
    // The text was set whole, or its Enter was taken up: it is ended.
    void end();
    // Enter's look-up runs: until it answers nothing counts the text as
    // ended, and a burst's end, due or not, no longer ends it.
    void hold();
    bool isEnded() const { return m_ended; }

    // An Enter made at `at` is the Return of the burst just typed.
    bool isBurstsReturn(DateTime at) const;
    // It is the Return of a burst whose end came first (the till was busy,
    // or the scanner's Return was late by a little): the burst's end has
    // acted for it.
    bool isEndedBurstsReturn(DateTime at) const;
    // What the run of keys just typed keyed, when it is a burst (ended by
    // a Return made at `returnAt`, when given): the code, whatever the text
    // held before it.
    std::optional<std::string> burstText(std::optional<DateTime> returnAt = std::nullopt) const;

    // A key came within typingRestMs.
    bool keysComing() const;
    // Keys typed that the rule has not decided yet.
    bool runOpen() const { return m_runOpen; }

signals:
    // A scanner's burst is over with no Enter: the text is ended.
    void burstEnded();
    // No key for typingRestMs.
    void keysRested();
    // The run of keys is decided (a burst's end has acted, a person's keys
    // stay as typed, or the text was ended or set whole): a press held for
    // it may act.
    void runDecided();

private:
    // The run is over: a burst not yet ended ends the text.
    void over(bool burst);
    void decided();
    // Tells the rest of the key numbered `key` in `ms`, held while the till is busy.
    void restIn(long long key, int ms);

    ScanRun* m_run;
    BusyHold m_restHold;
    std::string m_text;                // as the last key left it
    std::optional<DateTime> m_lastKey; // when it was handled: the rest waits in the till's time
    bool m_ended = true;
    bool m_runOpen = false; // keys typed that the rule has not decided yet
    long long m_keySerial = 0; // a newer key overtakes the rest's wait of older ones
};
