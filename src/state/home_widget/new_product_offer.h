#pragma once

#include <QObject>

#include <memory>
#include <optional>
#include <string>

// When a text that found nothing is offered as a new product, and when it
// is named instead. A text Enter (or a burst's end) ended is kept with the
// state of its look-up until it is replaced. It is offered only once no key
// came for enteredCodeOfferMs after it, since a scanner's next code comes
// sooner and the dialog would take its keys; a key before that names it on
// the message bar, or it would pass unseen among the scans. Any other text
// is offered once the keys rest (the pane holds that).
class NewProductOffer : public QObject {
    Q_OBJECT
public:
    // A text that Enter ended, until it is replaced.
    struct Entered {
        std::string typed;
        bool notFound = false; // no product has it as SKU, no variation as sub-SKU
        bool unknown = false;  // and its search found nothing: the offer is due
        bool quiet = false;    // no key came for enteredCodeOfferMs after Enter
        bool keyed = false;    // a key came while its look-up ran
    };

    explicit NewProductOffer(QObject* parent = nullptr);

    // Enter ended `typed`: kept until replaced; enteredQuiet() once no key
    // came for enteredCodeOfferMs after it.
    std::shared_ptr<Entered> enter(const std::string& typed);
    const std::shared_ptr<Entered>& entered() const { return m_entered; }
    // The text Enter ended is replaced: gives it, if there was one.
    std::shared_ptr<Entered> takeEntered();

    // A key came after Enter: the entered text, when its look-up found
    // nothing, is to be named; one still looking up is named when it finds
    // nothing (keyed).
    std::optional<std::string> keyCame();
    // A text found nothing: whether to offer it now. The entered one waits
    // for its quiet time (it is then offered on enteredQuiet()).
    bool offerNow();

signals:
    // No key for enteredCodeOfferMs after Enter ended entered(), whose
    // search found nothing: the offer is due.
    void enteredQuiet();

private:
    std::shared_ptr<Entered> m_entered;
};
