#include "state/home_widget/new_product_gate.h"

#include "helpers/app_globals.h"
#include "helpers/timers.h"
#include "shell/shell_events.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

// Named apart from the pane's own helpers: they share a unity batch.
bool isBlankText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

std::string trimmedText(const std::string& text) {
    const auto space = [](unsigned char c) { return std::isspace(c); };
    const auto first = std::find_if_not(text.begin(), text.end(), space);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), space).base();
    return first < last ? std::string(first, last) : std::string();
}

} // namespace

NewProductGate::NewProductGate(std::function<std::string()> searchText, ShellEvents* shell, QObject* parent)
    : QObject(parent), m_searchText(std::move(searchText)), m_shell(shell),
      m_offer(new NewProductOffer(this)) {
    connect(m_offer, &NewProductOffer::enteredQuiet, this, &NewProductGate::offer);
}

ShellEvents& NewProductGate::shell() const {
    return m_shell ? *m_shell : ShellEvents::installed();
}

void NewProductGate::keyTyped() {
    if (const std::optional<std::string> typed = m_offer->keyCame())
        name(*typed);
    m_left = false;
}

void NewProductGate::textReplaced() {
    m_offer->takeEntered();
    m_left = false;
}

std::shared_ptr<NewProductGate::Entered> NewProductGate::enter(const std::string& typed) {
    return m_offer->enter(typed);
}

void NewProductGate::notFound(Entered& entered) {
    entered.notFound = true;
    if (entered.keyed)
        name(entered.typed);
}

void NewProductGate::offer() {
    const std::string text = m_searchText();
    if (isBlankText(text) || !m_offer->offerNow())
        return;
    // The cashier has moved on: a dialog now would take the keys meant for
    // another field. The message is all that tells of the text.
    if (m_left) {
        name(text);
        return;
    }
    if (!AppGlobals::isHidden("addNewProduct"))
        emit offered(QString::fromStdString(text));
}

void NewProductGate::name(const std::string& typed) {
    // The text may be a misspelt name as well as a code.
    shell().showMessage("No product matches " + trimmedText(typed) + ".", MessageKind::error,
                        Timers::durations().unknownCodeMessageMs, unknownCodeTopic);
}
