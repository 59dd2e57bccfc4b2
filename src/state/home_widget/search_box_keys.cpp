/*
 * Holds at most one action per Until: keysRested from the pace runs one, textEnded() the other,
 * and a new key or a text set whole drops both.
 */
#include "state/home_widget/search_box_keys.h"

#include <utility>

SearchBoxKeys::SearchBoxKeys(QObject* parent) : QObject(parent), m_pace(new KeyPace(this)) {
    connect(m_pace, &KeyPace::keysRested, this, [this]() { came(Until::keysRest); });
}

void SearchBoxKeys::key(const std::string& text, DateTime at, std::optional<std::string> typed,
                        bool autoRepeat) {
    dropHeld();
    m_pace->key(text, at, std::move(typed), autoRepeat);
}

void SearchBoxKeys::setWhole() {
    m_pace->end();
    dropHeld();
}

void SearchBoxKeys::textEnded() {
    m_pace->end();
    came(Until::textEnded);
}

void SearchBoxKeys::when(Until until, std::function<void()> action) {
    if (until == Until::textEnded ? m_pace->isEnded() : !m_pace->keysComing())
        action();
    else
        m_held[static_cast<size_t>(until)] = std::move(action);
}

void SearchBoxKeys::came(Until until) {
    // The slot is emptied before the action runs, so an action that calls when() again does not
    // lose what it holds.
    auto action = std::exchange(m_held[static_cast<size_t>(until)], nullptr);
    if (action)
        action();
}
