#include "state/home_widget/filter_widget_state.h"

#include "helpers/clock.h"
#include "helpers/language.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "state/home_widget/product_list_widget_state.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>

FilterWidgetState::FilterWidgetState(Settings* settings, QObject* parent)
    : QObject(parent), m_settings(settings) {}

FilterWidgetState::FilterWidgetState(ProductListWidgetState& list, Settings* settings, QObject* parent)
    : QObject(parent), m_list(&list), m_settings(settings) {
    // A scanner that sends no Enter ends its code with the burst: the next
    // code replaces it, as after Enter, instead of joining it.
    connect(&list.pace(), &KeyPace::burstEnded, this, [this]() {
        m_textEnded = true;
        m_endedUnedited = true;
        m_keys.clear();
        emit searchTextSelected();
    });
}

void FilterWidgetState::textEdited(const std::string& text, std::optional<DateTime> at) {
    m_suggestionsAllowed = true;
    m_textEnded = false;
    m_endedUnedited = false;
    if (!m_list)
        return;
    m_list->typeSearchText(text, at.value_or(Clock::instance().now()));
    if (!m_searchOnEnterOnly)
        m_list->filterProducts("search changed");
}

void FilterWidgetState::enter() {
    if (m_list && (m_searchOnEnterOnly || !QString::fromStdString(m_list->searchText()).trimmed().isEmpty()))
        m_list->submitSearch(m_highlighted, m_searchOnEnterOnly);
    if (!m_searchOnEnterOnly)
        m_suggestionsAllowed = false;
    m_textEnded = true;
    m_endedUnedited = true;
    m_keys.clear();
    emit searchTextSelected();
}

void FilterWidgetState::keyTyped(const std::string& text, DateTime at) {
    if (m_keys.key(text, at))
        m_runOverEnded = m_endedUnedited;
}

std::optional<std::string> FilterWidgetState::burstReplacingText(DateTime at) const {
    if (!m_list || !m_runOverEnded || !m_keys.endsBurst(at) || m_list->searchText() == m_keys.text())
        return std::nullopt;
    return m_keys.text();
}

void FilterWidgetState::loadSOE() {
    Settings& settings = m_settings ? *m_settings : Settings::instance();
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
    const int n = static_cast<int>(std::clamp<size_t>(productCount, 1, 5));
    m_highlighted = (m_highlighted + 1) % n;
    emit changed();
}

void FilterWidgetState::arrowUp(size_t productCount) {
    if (productCount == 0)
        return;
    const int n = static_cast<int>(std::clamp<size_t>(productCount, 1, 5));
    m_highlighted = m_highlighted - 1;
    if (m_highlighted < 0)
        m_highlighted = n - 1;
    emit changed();
}

std::string FilterWidgetState::filteredName(const std::string& name, const Language& language) {
    const std::string setting = language.getWord("language_setting");
    QString text = QString::fromStdString(name);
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
    if (type != "single" || !firstPrice)
        return name;
    return name + "\nPrice: ﷼ " + *firstPrice;
}
