#pragma once

#include "state/home_widget/new_product_offer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class ShellEvents;

// What becomes of a search text that nothing matches: the "Add Product"
// offer, or its name on the message bar ("No product matches …").
//
// The offer never opens while keys are still coming (the pane asks once
// they rest), nor for a text Enter ended until no key came for a second
// after Enter (NewProductOffer): a scanner's next code comes sooner, and a
// key before that names the text instead, or it would pass unseen among the
// scans. Nor does it open once the cashier has moved on (left()): a dialog
// then would take the keys meant for another field, so the text is named
// instead, until the next key or Enter in the box. A code rung up from
// another field is only ever named (name()). Nothing is offered while
// "addNewProduct" is hidden.
class NewProductGate : public QObject {
    Q_OBJECT
public:
    using Entered = NewProductOffer::Entered;

    // The topic of the message naming an unknown code: the newest one takes
    // the place of an older one at once.
    static constexpr const char* unknownCodeTopic = "unknownCode";

    // `searchText` gives the search box's text as it stands; `shell` the
    // shell events (none: the installed ones, at each use).
    NewProductGate(std::function<std::string()> searchText, ShellEvents* shell, QObject* parent = nullptr);

    // A key typed in the search box: the cashier is at the text again, and
    // the text Enter ended before it, if it matched nothing, is named.
    void keyTyped();
    // The text was set whole or replaced: nothing is offered for the text
    // Enter ended.
    void textReplaced();
    // The search box lost the keyboard, or a key went to another field.
    void left() { m_left = true; }
    // Enter in the box: the cashier is back at the text.
    void enterPressed() { m_left = false; }
    // Enter in the box ended `typed`: kept, with its look-up's state, until
    // it is replaced (NewProductOffer::enter).
    std::shared_ptr<Entered> enter(const std::string& typed);
    // The entered text's search has hits: it is no unknown code.
    void hasHits() { m_offer->takeEntered(); }
    // Enter's look-up of `entered` matched nothing: named at once when a key
    // came while it ran.
    void notFound(Entered& entered);
    // The text as it stands found nothing: offered now, once its Enter's
    // quiet second has passed, or named when the cashier has moved on.
    void offer();
    // Names `typed` on the message bar as a code nothing matches.
    void name(const std::string& typed);

signals:
    // The "Add Product" dialog, with `sku` as the new product's SKU.
    void offered(const QString& sku);

private:
    ShellEvents& shell() const;

    std::function<std::string()> m_searchText;
    ShellEvents* m_shell;
    NewProductOffer* m_offer;
    bool m_left = false; // left() since the text's last key
};
