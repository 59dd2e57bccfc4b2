#include "state/home_widget/key_time.h"

#include "helpers/clock.h"
#include "state/home_widget/scan_burst.h"

#include <QKeyEvent>

#include <algorithm>

static_assert(KeyTime::keepGapsMs > ScanBurst::maxGapMs);

namespace {

// A line that places a stamp further than this from the clock is placed
// anew (a clock set back or on, a new X server's time). A line that still
// fits the clock is kept across pauses: the first key after one may be
// handled late (the till busy), and placing it at the clock then would
// shorten its gap to the keys that follow.
constexpr std::int64_t replaceAfterMs = 10'000;
} // namespace

std::optional<KeyTime::Anchor>& KeyTime::anchor() {
    static std::optional<Anchor> anchor;
    return anchor;
}

DateTime KeyTime::of(const QKeyEvent& key) {
    return ofStamp(key.timestamp());
}

DateTime KeyTime::ofStamp(quint64 stamp) {
    return place(stamp, true);
}

DateTime KeyTime::ofPress(quint64 stamp) {
    return place(stamp, false);
}

DateTime KeyTime::place(quint64 stamp, bool moveLine) {
    const DateTime now = Clock::instance().now();
    if (stamp == 0)
        return now;
    const auto bits = static_cast<std::uint32_t>(stamp);
    std::optional<Anchor>& last = anchor();
    if (last) {
        const auto apartMs = static_cast<std::int32_t>(bits - last->stamp);
        const std::int64_t placed = last->micros + apartMs * 1000LL;
        const std::int64_t fromNowMs = (placed - now.microsSinceEpoch()) / 1000;
        if (fromNowMs <= replaceAfterMs && -fromNowMs <= replaceAfterMs) {
            // A key is made before it is handled: one placed later than now
            // shows the line was placed by a key handled late. Within a run
            // the line stays (moving it would shorten a gap by the other
            // key's lateness); after a pause it moves back, the pause kept
            // longer than any gap the rule joins.
            std::int64_t micros = placed;
            if (apartMs > keepGapsMs)
                micros = std::max<std::int64_t>(std::min<std::int64_t>(placed, now.microsSinceEpoch()),
                                                last->micros + keepGapsMs * std::int64_t{1000});
            if (apartMs > 0 && moveLine)
                last = Anchor{bits, micros};
            return DateTime::fromMicrosSinceEpoch(micros, now.isUtc());
        }
    }
    if (moveLine)
        last = Anchor{bits, now.microsSinceEpoch()};
    return now;
}
