#pragma once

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
// Keys are still coming while one came within typingRestMs; the new
// product's offer waits for that rest (keysRested).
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
    // A modifier pressed in the box at `at`: part of the keys' pace.
    void modifier(DateTime at, bool autoRepeat = false);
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

signals:
    // A scanner's burst is over with no Enter: the text is ended.
    void burstEnded();
    // No key for typingRestMs.
    void keysRested();

private:
    ScanRun* m_run;
    std::string m_text;                // as the last key left it
    std::optional<DateTime> m_lastKey; // when it was handled: the rest waits in the till's time
    bool m_ended = true;
    long long m_keySerial = 0; // a newer key overtakes the rest's wait of older ones
};
