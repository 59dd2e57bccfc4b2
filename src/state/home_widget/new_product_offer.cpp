/*
 * Holds the text that Enter ended until both its quiet time has passed and its search has found
 * nothing, in either order. The timer sets one flag and offerNow() the other, and whichever comes
 * second lets the offer go ahead. A key or a newer Enter removes the entry first.
 */
#include "state/home_widget/new_product_offer.h"

#include "helpers/timers.h"

#include <utility>

NewProductOffer::NewProductOffer(QObject* parent) : QObject(parent) {}

std::shared_ptr<NewProductOffer::Entered> NewProductOffer::enter(const std::string& typed) {
    auto entered = std::make_shared<Entered>();
    entered->typed = typed;
    m_entered = entered;
    Timers::singleShot(Timers::durations().enteredCodeOfferMs, this,
                       [this, quiet = std::weak_ptr<Entered>(entered)]() {
                           const std::shared_ptr<Entered> entered = quiet.lock();
                           // The look-up may still hold an entry that has been replaced, so being
                           // alive is not enough: it must also be the current one.
                           if (!entered || entered != m_entered)
                               return;
                           entered->quiet = true;
                           if (entered->unknown)
                               emit enteredQuiet();
                       });
    return entered;
}

std::shared_ptr<NewProductOffer::Entered> NewProductOffer::takeEntered() {
    return std::exchange(m_entered, nullptr);
}

std::optional<std::string> NewProductOffer::keyCame() {
    const std::shared_ptr<Entered> entered = takeEntered();
    if (!entered)
        return std::nullopt;
    if (entered->unknown || entered->notFound)
        return entered->typed;
    // The result is still open, so the flag tells the look-up's holder to name the text if nothing
    // matches.
    entered->keyed = true;
    return std::nullopt;
}

bool NewProductOffer::offerNow() {
    if (!m_entered)
        return true;
    // Noted even when the answer is no, so that the timer can emit enteredQuiet and the caller can
    // ask again.
    m_entered->unknown = true;
    if (!m_entered->quiet)
        return false;
    m_entered.reset();
    return true;
}
