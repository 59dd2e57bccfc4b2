#pragma once

#include "helpers/date_time.h"

#include <QtGlobal>

#include <cstdint>
#include <optional>

class QKeyEvent;

// When a key was made, as the burst rule compares it. A busy moment delays
// the handling of keys but not the stamps they carry (QKeyEvent::timestamp():
// under xcb the X server's milliseconds, 32 bits that wrap), so the gap
// between two keys is the difference of their stamps, never of the times
// they were handled. A stamp says nothing of the clock: each one is placed on
// the clock's time line by its distance from the stamp before it, taken as a
// signed 32-bit difference so that a wrap passes unseen and a key sent again
// with its old stamp keeps its place. The first stamp, and one far from the
// one before, is placed where the clock stands (when that first key was
// handled late, the line is late by as much). Keys within keepGapsMs of the
// one before keep their stamps' difference exactly, however late each is
// handled; a key after a longer pause that the line places later than the
// clock stands moves the line back towards the clock, by no more than keeps
// its gap longer than keepGapsMs. A key without a stamp (0: built by the
// program or by a test on a widget) is timed by the clock.
//
// Any widget's event filter uses it, so that every key is placed on the
// same line.
class KeyTime {
public:
    // Longer than any gap the burst rule joins (ScanBurst::maxGapMs): moving
    // the line by a pause never brings two keys into one run.
    static constexpr int keepGapsMs = 150;

    static DateTime of(const QKeyEvent& key);
    static DateTime ofStamp(quint64 stamp);
    // A mouse or touch press placed on the keys' line without moving it: a
    // pointer's stamps may come from another clock (a test's, a touch
    // screen's), and then it is placed where the clock stands.
    static DateTime ofPress(quint64 stamp);

private:
    struct Anchor {
        std::uint32_t stamp;
        std::int64_t micros;
    };
    static std::optional<Anchor>& anchor();
    static DateTime place(quint64 stamp, bool moveLine);
};
