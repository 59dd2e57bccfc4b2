#include "state/home_widget/key_time.h"

#include "helpers/clock.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

// Stamps further apart than this are placed anew, so the line never drifts
// far from the clock (a clock set back or on, a new X server).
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
    const DateTime now = Clock::instance().now();
    if (stamp == 0)
        return now;
    const auto bits = static_cast<std::uint32_t>(stamp);
    std::optional<Anchor>& last = anchor();
    if (last) {
        const auto apartMs = static_cast<std::int32_t>(bits - last->stamp);
        if (apartMs <= replaceAfterMs && -apartMs <= replaceAfterMs) {
            // A key is made before it is handled: one placed later than now
            // shows the line was placed by a key handled late, and moves it.
            const std::int64_t micros =
                std::min<std::int64_t>(last->micros + apartMs * 1000LL, now.microsSinceEpoch());
            if (apartMs > 0 || micros == now.microsSinceEpoch())
                last = Anchor{bits, micros};
            return DateTime::fromMicrosSinceEpoch(micros, now.isUtc());
        }
    }
    last = Anchor{bits, now.microsSinceEpoch()};
    return now;
}
