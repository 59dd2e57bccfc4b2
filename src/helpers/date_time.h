#pragma once

#include <QDateTime>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A point in time with microsecond resolution. A time read with a zone (or
// made in UTC) is kept as UTC and written with a trailing "Z"; any other is a
// local wall-clock time without zone. QDateTime keeps milliseconds only, which
// is why this type exists.
class DateTime {
public:
    DateTime() = default;

    static DateTime fromMicrosSinceEpoch(std::int64_t micros, bool utc);
    static DateTime fromLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int micros = 0);
    static DateTime fromQDateTime(const QDateTime& value);

    // Accepts "yyyy-MM-dd", and a time after "T" or a blank with any length of
    // fraction (SQL Server gives seven digits) and an optional "Z" or offset.
    static std::optional<DateTime> parse(std::string_view text);

    std::int64_t microsSinceEpoch() const { return m_micros; }
    bool isUtc() const { return m_utc; }
    bool isValid() const { return m_valid; }

    DateTime toLocal() const;
    DateTime toUtc() const;
    DateTime addMicros(std::int64_t micros) const;

    // "2024-05-01T09:30:00.000": milliseconds always, microseconds only when
    // not 0, "Z" only for a UTC time.
    std::string toIso8601() const;
    // The same with a blank between date and time.
    std::string toSpaced() const;
    // Qt date-format patterns ("yyyy-MM-dd", "HH:mm:ss"), on the wall-clock fields.
    std::string format(const char* pattern) const;

    QDateTime toQDateTime() const;

    friend bool operator==(const DateTime& a, const DateTime& b) {
        return a.m_micros == b.m_micros && a.m_utc == b.m_utc && a.m_valid == b.m_valid;
    }
    friend bool operator<(const DateTime& a, const DateTime& b) { return a.m_micros < b.m_micros; }

private:
    std::string render(char separator) const;

    std::int64_t m_micros = 0;
    bool m_utc = false;
    bool m_valid = false;
};
