/*
 * Translates what happens in the search box into calls on the product pane's search, and keeps the
 * filter bar's own display choices. Typing passes the text on and filters at once, unless only
 * Enter searches. Enter and the end of a scanner's burst both go through takeBurst and
 * submitSearch, then mark the text as ended so the next key replaces it. Call loadSOE first, since
 * its settings decide which of these paths run. Without a pane, only the local flags and signals
 * work.
 */
#include "state/home_widget/filter_widget_state.h"

#include "helpers/clock.h"
#include "helpers/language.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "state/home_widget/key_pace.h"
#include "state/home_widget/product_list_widget_state.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>

FilterWidgetState::FilterWidgetState(Settings* settings, QObject* parent)
    : QObject(parent), m_settings(settings) {}

FilterWidgetState::FilterWidgetState(ProductListWidgetState& list, Settings* settings, QObject* parent)
    : QObject(parent), m_list(&list), m_settings(settings) {
    // The pane's pace detects the end of a scanner's burst, and this connection makes a code
    // without a Return get looked up too.
    connect(&list.pace(), &KeyPace::burstEnded, this, &FilterWidgetState::burstEnded);
}

void FilterWidgetState::textEdited(const std::string& text, std::optional<DateTime> at,
                                   std::optional<std::string> typed, bool autoRepeat) {
    // An edit reopens suggestions that Enter closed and makes the text a running one again.
    m_suggestionsAllowed = true;
    m_textEnded = false;
    if (!m_list)
        return;
    // The text must reach the pane before filterProducts runs. With search on Enter only it is
    // just kept there until Enter.
    m_list->typeSearchText(text, at.value_or(Clock::instance().now()), std::move(typed), autoRepeat);
    if (!m_searchOnEnterOnly)
        m_list->filterProducts("search changed");
}

void FilterWidgetState::keyPressed(DateTime at, bool modifier, bool autoRepeat) {
    if (m_list)
        m_list->keyPressed(at, modifier, autoRepeat);
}

void FilterWidgetState::enter(std::optional<DateTime> at) {
    const DateTime when = at.value_or(Clock::instance().now());
    // The burst's end came first and looked the code up: its Return adds
    // nothing more, and leaves what that look-up left.
    const bool lookedUp = m_list && !m_searchOnEnterOnly && m_list->pace().isEndedBurstsReturn(when);
    if (m_list && !lookedUp) {
        // Has to come before the blank check and the look-up, because it changes the search text
        // both of them use.
        if (m_list->pace().isBurstsReturn(when))
            takeBurst(when);
        if (m_searchOnEnterOnly || !QString::fromStdString(m_list->searchText()).trimmed().isEmpty())
            m_list->submitSearch(m_highlighted, m_searchOnEnterOnly);
    }
    if (!m_searchOnEnterOnly)
        m_suggestionsAllowed = false;
    // Set before the signal, so a listener reading textEnded() already gets true.
    m_textEnded = true;
    emit searchTextSelected();
}

void FilterWidgetState::burstEnded() {
    // Only Enter searches: a burst's end does no more than typing does.
    if (m_searchOnEnterOnly || !m_list)
        return;
    takeBurst();
    // Enter's look-up, the exact code first, then the single hit; a text
    // with many hits stays as it is, for the next code to replace.
    m_list->submitSearch(-1, false);
    m_textEnded = true;
    emit searchTextSelected();
}

void FilterWidgetState::takeBurst(std::optional<DateTime> returnAt) {
    // Both callers have checked m_list. The filter runs again only when the burst's text was
    // taken, and not in Enter-only mode, where submitSearch follows.
    if (m_list->takeBurstText(returnAt) && !m_searchOnEnterOnly)
        m_list->filterProducts("search changed");
}

void FilterWidgetState::loadSOE() {
    Settings& settings = m_settings ? *m_settings : Settings::instance();
    // A missing setting reads as false, so typing searches by default; a missing search method
    // likewise leaves the suggestion box off.
    m_searchOnEnterOnly = settings.getBool(SettingsKeys::searchOnEnterOnly, false);
    m_suggestionBox = settings.getString(SettingsKeys::productSearchMethod).value_or("") == "searchBox";
    emit changed();
}

void FilterWidgetState::toggleSearch() {
    m_searchShown = !m_searchShown;
    emit changed();
}

void FilterWidgetState::toggleCategories() {
    m_categoriesShown = !m_categoriesShown;
    emit changed();
}

void FilterWidgetState::arrowDown(size_t productCount) {
    if (productCount == 0)
        return;
    // With 12 products n is 5, so going down from 4 gives (4 + 1) % 5 = 0. If the list has shrunk
    // to 3, the same step gives 5 % 3 = 2, back within range.
    const int n = static_cast<int>(std::clamp<size_t>(productCount, 1, 5));
    m_highlighted = (m_highlighted + 1) % n;
    emit changed();
}

void FilterWidgetState::arrowUp(size_t productCount) {
    if (productCount == 0)
        return;
    const int n = static_cast<int>(std::clamp<size_t>(productCount, 1, 5));
    m_highlighted = m_highlighted - 1;
    // Wraps to the end: with 3 products, going up from 0 gives -1 and then 2.
    if (m_highlighted < 0)
        m_highlighted = n - 1;
    emit changed();
}

std::string FilterWidgetState::filteredName(const std::string& name, const Language& language) {
    const std::string setting = language.getWord("language_setting");
    QString text = QString::fromStdString(name);
    // Digits and punctuation survive either way: "Tea 500 شاي" becomes "Tea 500" for "En" and "500
    // شاي" for "Ar". With another setting the name is returned untouched, not even trimmed.
    if (setting == "En") {
        static const QRegularExpression arabic(QStringLiteral("[\\x{0600}-\\x{06FF}]+"));
        text.remove(arabic);
    } else if (setting == "Ar") {
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]+"));
        text.remove(latin);
    } else {
        return name;
    }
    return text.trimmed().toStdString();
}

std::string FilterWidgetState::suggestionText(const std::string& name, const std::string& type,
                                              const std::optional<std::string>& firstPrice) {
    // A "single" product "Mug" with price "12.50" gets a second line ending in 12.50; other types,
    // or a missing price, give the name alone.
    if (type != "single" || !firstPrice)
        return name;
    return name + "\nPrice: ﷼ " + *firstPrice;
}
