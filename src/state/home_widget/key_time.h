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
// one before, is placed where the clock stands. A key placed later than the
// clock stands when it is handled shows the line was placed by a key handled
// late, and moves the line back to it; but keys handled together with the
// one before (in one pass after a busy moment, the first keys of a fresh line
// among them) keep their stamps' differences, or their gaps would be lost. A
// key without a stamp (0: built by the program or by a test on a widget) is
// timed by the clock.
//
// Any widget's event filter uses it, so that every key is placed on the
// same line.
class KeyTime {
public:
    static DateTime of(const QKeyEvent& key);
    static DateTime ofStamp(quint64 stamp);

private:
    struct Anchor {
        std::uint32_t stamp;
        std::int64_t micros;
        std::int64_t handledMicros; // the clock when the key that placed it was handled
    };
    static std::optional<Anchor>& anchor();
};
