#pragma once

#include "helpers/date_time.h"

#include <optional>
#include <string>

// Tells a barcode scanner's keys from a person's typing. A scanner sends a
// code's keys 3-5 ms apart and Enter at once; a fast typist leaves 60 ms or
// more between keys. A burst is at least minKeys keys, each within maxGapMs
// of the one before, ended by an Enter as soon.
class ScanBurst {
public:
    static constexpr int maxGapMs = 30;
    static constexpr int minKeys = 4;

    // A key with text came at `at`. It joins the run of keys when it came
    // within maxGapMs of the last one, else it begins a new run; gives
    // whether it began one.
    bool key(const std::string& text, DateTime at);
    // Enter at `at` ends a burst: the run is long enough and Enter came as
    // soon as its keys.
    bool endsBurst(DateTime at) const;
    // Whether a key at `at` would still join the run.
    bool joins(DateTime at) const;
    // The text of the run's keys, in order.
    const std::string& text() const { return m_text; }
    int keys() const { return m_keys; }
    // When the run's last key came.
    std::optional<DateTime> last() const { return m_last; }
    void clear();

private:
    std::string m_text;
    int m_keys = 0;
    std::optional<DateTime> m_last;
};
