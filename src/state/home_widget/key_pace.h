#pragma once

#include "state/home_widget/scan_burst.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>

// The pace of the keys in the search box, and what it says of the text.
//
// A text is ended by Enter, by the end of a scanner's burst (the ScanBurst
// rule: the whole text keyed in one run, no key for more than its gap
// after the last), or by being set whole (a suggestion, a chip, the pane's
// own clear). A person's keys (one more than the burst's gap after the one
// before) leave it open, however long the pause after them: only an ended
// text may be acted on by itself (a single hit added, a one-product list
// cleared). A scanner's run broken by a late key counts as a person's.
//
// Keys are still coming while one came within typingRestMs; the new
// product's offer waits for that rest (keysRested). A text that Enter ended
// is kept (entered()) until it is replaced, with the quiet time after that
// Enter (enteredQuiet).
class KeyPace : public QObject {
    Q_OBJECT
public:
    // No key for this long after a burst's last key: the burst is over.
    static constexpr int burstEndMs = ScanBurst::maxGapMs + 1;

    // A text that Enter ended, until it is replaced.
    struct Entered {
        std::string typed;
        bool notFound = false; // no product has it as SKU, no variation as sub-SKU
        bool unknown = false;  // and its search found nothing: the new product's offer is due
        bool quiet = false;    // no key came for enteredCodeOfferMs after Enter
        bool keyed = false;    // a key came while its look-up ran
    };

    explicit KeyPace(QObject* parent = nullptr);

    // A key made at `at` (KeyTime) changed the text to `text`: it is open
    // again.
    void key(const std::string& text, DateTime at);
    // The text was set whole, or its Enter was taken up: it is ended.
    void end();
    // Enter's look-up runs: until it answers nothing counts the text as
    // ended, and a burst's end, due or not, no longer ends it.
    void hold();
    bool isEnded() const { return m_ended; }

    // A key came within typingRestMs.
    bool keysComing() const;

    // Enter ended `typed`: kept until replaced; enteredQuiet() once no key
    // came for enteredCodeOfferMs after it.
    std::shared_ptr<Entered> enter(const std::string& typed);
    const std::shared_ptr<Entered>& entered() const { return m_entered; }
    // The text Enter ended is replaced: gives it, if there was one.
    std::shared_ptr<Entered> takeEntered();

signals:
    // A scanner's burst made the whole text and is over: it is ended.
    void burstEnded();
    // No key for typingRestMs.
    void keysRested();
    // No key for enteredCodeOfferMs after Enter ended entered().
    void enteredQuiet();

private:
    ScanBurst m_run;
    bool m_runMakesText = false;       // the run's first key began the text
    std::optional<DateTime> m_lastKey; // when it was handled: the rest waits in the till's time
    bool m_ended = true;
    long long m_keySerial = 0;   // a newer key overtakes the waits of older ones
    long long m_burstSerial = 0; // so does Enter or a whole text, for the burst's end
    std::shared_ptr<Entered> m_entered;
};
