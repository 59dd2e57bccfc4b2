#pragma once

#include "helpers/date_time.h"

#include <cstdint>
#include <optional>
#include <string>

// Tells a barcode scanner's keys from a person's typing, the one rule of
// every field of the sales screen. Keys are timed when they were made
// (KeyTime). A scanner sends a code's keys 3 to 50 ms apart, unevenly (a gap
// may reach 70 ms); a person types 80 ms a key or slower, and rolls at most
// two pairs in a row 5-20 ms apart, so a person's run is three keys at most.
// A run is keys each at most maxGapMs after the one before. A run ended by
// its Return as soon is a scanner's burst from shortMinKeys characters on. A
// run with no Return is one when it holds minKeys characters or more at a
// scanner's usual pace (at least half its gaps within usualGapMs: a fast
// typist's gaps that happen to fall within maxGapMs mostly do not), or
// shortMinKeys or more each at most shortGapMs apart (a short code at a fast
// scanner's pace).
//
// A Shift that a scanner holds for a capital is part of the run's pace (a
// slow scanner's capital would else leave a gap twice its pace), though it
// types nothing; a Shift that repeats while held is not. A key flagged as
// repeated inside a run of other keys is a scanner's (the window system
// flags a press that shares the stamp of the release before it); a run that
// is one key and its repeats is a held key, a person's.
class ScanBurst {
public:
    // A scanner's widest gap is 70 ms and a person's narrowest (outside a
    // rolled pair) 80 ms: the bound keeps 5 ms from each, for stamps in whole
    // milliseconds and a scanner a little slower than it was set to.
    static constexpr int maxGapMs = 75;
    static constexpr int minKeys = 6;
    // A scanner's usual gap is its pace, 50 ms at the slowest; a typist at 70
    // ms a key is as fast as a person types: the bound is 10 ms from each.
    static constexpr int usualGapMs = 60;
    // A short code without Return comes from a scanner at 30 ms a key at the
    // slowest, its gaps up to 40 ms: 5 ms more for the stamps' rounding.
    static constexpr int shortGapMs = 45;
    static constexpr int shortMinKeys = 4;

    // A key that typed `text`, made at `at`. It joins the run when it came
    // within maxGapMs of the run's last press, else it begins a new run;
    // gives whether it began one.
    bool key(const std::string& text, DateTime at, bool autoRepeat = false);
    // A Shift (or another modifier) pressed at `at`: it keeps the run's pace
    // and types nothing. A repeat of a held one is not counted.
    void modifier(DateTime at, bool autoRepeat = false);
    // Whether a press at `at` would still join the run.
    bool joins(DateTime at) const;
    // The run, as it stands with no Return, is a scanner's code.
    bool isBurst() const;
    // Enter at `at` ends a burst: the run is one and Enter came as soon.
    bool endsBurst(DateTime at) const;
    // The text of the run's keys, in order.
    const std::string& text() const { return m_text; }
    // The keys that typed a character.
    int keys() const { return m_keys; }
    // When the run's last press came.
    std::optional<DateTime> last() const { return m_last; }
    void clear();

private:
    // A press at `at` joins the run: its gap counts in the run's pace.
    void pace(DateTime at);
    bool isHeldKey() const { return m_keys >= 2 && m_heldKey; }

    std::string m_text;
    int m_keys = 0;
    std::int64_t m_widestGapMicros = 0; // between two presses of the run
    int m_gaps = 0;                     // between two presses of the run
    int m_usualGaps = 0;                // of them, within usualGapMs
    bool m_heldKey = true;              // every key after the first repeats it
    std::string m_firstText;
    std::optional<DateTime> m_last;
};
