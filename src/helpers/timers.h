#pragma once

#include <QObject>

#include <functional>

// The waits the program's screens run on. Their durations live in one place so
// that tests (and a demo) can shorten them, and every one-shot wait goes
// through one scheduler so that tests can drive them with a fake clock.
namespace Timers {

struct Durations {
    int splashMs = 4000;               // splash screen before the login screen
    int customerWindowDelayMs = 10000; // from start-up to the customer window
    int pressGuardMs = 200;            // a second button press within this is ignored
    int buttonLoadingMs = 100;         // loading look of a pressed button
    int messageBarMs = 4000;           // default time a message bar stays
    int printFailureMessageMs = 10000; // a sale's message naming tickets not printed stays
    int lanPortNoticeMs = 10000;       // the message that waiter calls are off (port taken) stays
    int cutLoadNoticeMs = 15000;       // the start's message that the last product load was cut short stays
    int animationMs = 300;             // sliding sections, dialogs popping in
    int orderCardTickMs = 1000;        // an order card's elapsed time is redrawn
    int arrivalPopupMs = 6000;         // the kitchen display's arrival pop-up stays
    int arrivalShakeGapMs = 600;       // between the pop-up's shakes
    int bellRockMs = 300;              // the pop-up's bell rocks once
    int slideMs = 30000;               // each picture of the customer window's slideshow
    int lanRequestMs = 10000;          // a LAN notification request must be whole within this
    int lanRequestLineMs = 2000;       // a LAN connection must have sent its request headers within this
    int lanSettleMs = 1000;            // a new LAN connection that has sent nothing keeps its place this long
    int lanSweepMs = 250;              // how often open LAN connections are checked against their limits
    int lanAcceptPauseMs = 100;        // LAN accepting pauses this long after the system refused one
                                       // (out of file handles)
    int lanHandlingMs = 10000;         // a LAN request handed on that has no answer after this frees its
                                       // place (answered 500 if its connection is still open)
    int checkoutPostWaitMs = 10000;    // a checkout waits this long for a delivery sale's post
    int enteredCodeOfferMs = 1000;     // an unknown code ended by Enter is offered as a new product
                                       // when no key came for this long
    int typingRestMs = 1000;           // a text that found nothing is offered as a new product only
                                       // when no key came for this long
    int unknownCodeMessageMs = 5000;   // the message naming an unknown code that the next key overtook
};

// The durations in force (mutable, for tests).
Durations& durations();

// Runs the scheduled function when the time is up, unless the context object
// is gone by then.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual void singleShot(int ms, QObject* context, std::function<void()> fn) = 0;
};

// Schedules through the installed scheduler (Qt's timers unless a test
// installed another).
void singleShot(int ms, QObject* context, std::function<void()> fn);

// Installs a scheduler for the process; nullptr restores Qt's timers.
void setScheduler(Scheduler* scheduler);

} // namespace Timers
