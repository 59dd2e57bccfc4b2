/*
 * Converts points in time between text, calendar fields, QDateTime and a count of microseconds
 * since the epoch. Parsing and building end in fromMicrosSinceEpoch, which marks the value valid.
 * Rendering takes the calendar fields from QDateTime and the fraction from the count, since
 * QDateTime would lose the microseconds. The UTC flag chooses how the count is shown; the count is
 * the same instant either way.
 */
#include "helpers/date_time.h"

#include <QTimeZone>

#include <cstdio>

DateTime DateTime::fromMicrosSinceEpoch(std::int64_t micros, bool utc) {
    DateTime d;
    d.m_micros = micros;
    d.m_utc = utc;
    d.m_valid = true;
    return d;
}

DateTime DateTime::fromLocal(int year, int month, int day, int hour, int minute, int second, int micros) {
    const QDateTime q(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
    return fromMicrosSinceEpoch(q.toMSecsSinceEpoch() * 1000 + micros, false);
}

DateTime DateTime::fromQDateTime(const QDateTime& value) {
    // Only Qt::UTC gives a UTC value; a time with another zone or offset keeps its instant but is
    // shown as local.
    return fromMicrosSinceEpoch(value.toMSecsSinceEpoch() * 1000, value.timeSpec() == Qt::UTC);
}

// Reads exactly len digits, with no sign or blank. The bounds are tested first, so a position near
// the end is harmless, and out keeps its value on failure.
static bool readInt(std::string_view s, size_t pos, size_t len, int& out) {
    if (pos + len > s.size())
        return false;
    int v = 0;
    for (size_t i = pos; i < pos + len; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

std::optional<DateTime> DateTime::parse(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    int year, month, day, hour = 0, minute = 0, second = 0;
    // The size test must come before s[4] and s[7], because the first readInt proves only four
    // characters.
    if (!readInt(s, 0, 4, year) || s.size() < 10 || s[4] != '-' || !readInt(s, 5, 2, month) || s[7] != '-' ||
        !readInt(s, 8, 2, day))
        return std::nullopt;
    size_t pos = 10;
    std::int64_t micros = 0;
    bool zoned = false;
    int offsetSeconds = 0;
    if (pos < s.size() && (s[pos] == 'T' || s[pos] == 't' || s[pos] == ' ')) {
        ++pos;
        if (!readInt(s, pos, 2, hour) || pos + 2 >= s.size() || s[pos + 2] != ':' ||
            !readInt(s, pos + 3, 2, minute))
            return std::nullopt;
        pos += 5;
        if (pos < s.size() && s[pos] == ':') {
            if (!readInt(s, pos + 1, 2, second))
                return std::nullopt;
            pos += 3;
            if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
                ++pos;
                int digits = 0;
                while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                    // Digits after the sixth are skipped, not rounded: ".1234567" gives 123456.
                    // The loop below fills short fractions with zeros, so ".5" gives 500000.
                    if (digits < 6) {
                        micros = micros * 10 + (s[pos] - '0');
                        ++digits;
                    }
                    ++pos;
                }
                if (digits == 0)
                    return std::nullopt;
                for (; digits < 6; ++digits)
                    micros *= 10;
            }
        }
        if (pos < s.size()) {
            if (s[pos] == 'Z' || s[pos] == 'z') {
                zoned = true;
                ++pos;
            } else if (s[pos] == '+' || s[pos] == '-') {
                const int sign = s[pos] == '-' ? -1 : 1;
                int oh = 0, om = 0;
                if (!readInt(s, pos + 1, 2, oh))
                    return std::nullopt;
                // The colon and the minutes are optional: "+05:30" and "+0530" both give 19800
                // seconds, "+05" gives 18000.
                size_t p = pos + 3;
                if (p < s.size() && s[p] == ':')
                    ++p;
                if (p < s.size()) {
                    if (!readInt(s, p, 2, om))
                        return std::nullopt;
                    p += 2;
                }
                offsetSeconds = sign * (oh * 3600 + om * 60);
                zoned = true;
                pos = p;
            }
        }
    }
    // Refuses leftover text, including a date followed by something other than "T" or a blank,
    // where pos is still 10.
    if (pos != s.size())
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // readInt checks digits, not ranges, so month 13, 2024-02-30 or hour 24 is caught here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    if (zoned) {
        const QDateTime utc(date, time, Qt::UTC);
        // Subtracting the offset gives UTC: 09:30 at +05:30 becomes 04:00. The offset itself is
        // not kept.
        return fromMicrosSinceEpoch((utc.toMSecsSinceEpoch() - offsetSeconds * 1000LL) * 1000 + micros, true);
    }
    const QDateTime local(date, time, Qt::LocalTime);
    return fromMicrosSinceEpoch(local.toMSecsSinceEpoch() * 1000 + micros, false);
}

// Changes the flag, not the instant. As operator== compares the flag too, a UTC time and its
// toLocal() are not equal.
DateTime DateTime::toLocal() const {
    return fromMicrosSinceEpoch(m_micros, false);
}
DateTime DateTime::toUtc() const {
    return fromMicrosSinceEpoch(m_micros, true);
}
DateTime DateTime::addMicros(std::int64_t micros) const {
    return fromMicrosSinceEpoch(m_micros + micros, m_utc);
}

QDateTime DateTime::toQDateTime() const {
    std::int64_t ms = m_micros / 1000;
    // Division rounds toward zero, so times before 1970 need a step down: -1 microsecond gives -1
    // ms, not 0.
    if (m_micros % 1000 < 0)
        --ms;
    return QDateTime::fromMSecsSinceEpoch(ms, m_utc ? Qt::UTC : Qt::LocalTime);
}

std::string DateTime::render(char separator) const {
    const QDateTime q = toQDateTime();
    const QDate d = q.date();
    const QTime t = q.time();
    std::int64_t sub = m_micros % 1000000;
    // Matches the rounding in toQDateTime: -1 becomes 999999, shown as .999999 in the second
    // before the epoch.
    if (sub < 0)
        sub += 1000000;
    const int ms = static_cast<int>(sub / 1000);
    const int us = static_cast<int>(sub % 1000);
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d%c%02d:%02d:%02d.%03d", d.year(), d.month(),
                          d.day(), separator, t.hour(), t.minute(), t.second(), ms);
    std::string out(buf, n);
    // The last three digits follow the milliseconds directly: 123456 gives ".123456", while 120000
    // stays ".120".
    if (us != 0) {
        n = std::snprintf(buf, sizeof buf, "%03d", us);
        out.append(buf, n);
    }
    if (m_utc)
        out += 'Z';
    return out;
}

std::string DateTime::toIso8601() const {
    return render('T');
}
std::string DateTime::toSpaced() const {
    return render(' ');
}

std::string DateTime::format(const char* pattern) const {
    // Goes through QDateTime, so a pattern can show milliseconds at the finest.
    return toQDateTime().toString(QString::fromLatin1(pattern)).toStdString();
}
