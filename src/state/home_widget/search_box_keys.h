#pragma once

#include "state/home_widget/key_pace.h"

#include <QObject>

#include <array>
#include <functional>
#include <optional>
#include <string>

// The search box's keys, and the product pane's actions that wait on them.
//
// A product joins the sale by itself only where nobody is typing. The
// answers show as they come, but what acts on the text by itself (a single
// hit's add, a weighed code's add, the one-product reset) waits until the
// text is ended (KeyPace): by Enter, by the end of a scanner's burst, or by
// being set whole (a suggestion, a chip). A person's text stays as typed,
// whatever the pause, until Enter. The "Add Product" offer waits until the
// keys rest: none came for a second.
//
// One action is held for each of the two, until it comes; a key, a text set
// whole or a newer search drops both.
class SearchBoxKeys : public QObject {
    Q_OBJECT
public:
    // What an action waits for: the text ended, or the keys at rest.
    enum class Until { textEnded, keysRest };

    explicit SearchBoxKeys(QObject* parent = nullptr);

    // A key made at `at` (KeyTime) left the text as `text`, having typed
    // `typed` (KeyPace::key): the text is open until Enter or the end of a
    // scanner's burst, and what was held for it is dropped.
    void key(const std::string& text, DateTime at, std::optional<std::string> typed = std::nullopt,
             bool autoRepeat = false);
    // A key pressed in the box, before it edits the text (KeyPace::pressed):
    // a burst it does not join ends first.
    void pressed(DateTime at, bool modifier, bool autoRepeat) { m_pace->pressed(at, modifier, autoRepeat); }
    // A mouse or touch press (KeyPace::pointerPressed): whether it waits.
    bool pointerPressed(DateTime at) { return m_pace->pointerPressed(at); }
    // The text was set whole (a suggestion, a chip, the pane's own clear,
    // a weighed code's look-up): it is ended, and nothing held is left.
    void setWhole();
    // Enter was taken up: the text is ended, and what waits for that runs.
    void textEnded();
    // Enter's look-up runs: nothing counts the text as ended until it
    // answers (KeyPace::hold).
    void hold() { m_pace->hold(); }
    bool isEnded() const { return m_pace->isEnded(); }
    // The code of the burst just typed (ended by a Return made at
    // `returnAt`, when given), whatever the text held before it.
    std::optional<std::string> burstText(std::optional<DateTime> returnAt = std::nullopt) const {
        return m_pace->burstText(returnAt);
    }
    const KeyPace& pace() const { return *m_pace; }

    // Runs the action now when what it waits for holds, else holds it in
    // place of the one held before.
    void when(Until until, std::function<void()> action);
    // A newer search overtook what was held.
    void dropHeld() { m_held = {}; }

private:
    // What the actions wait for came: the one held for it runs.
    void came(Until until);

    KeyPace* m_pace;
    std::array<std::function<void()>, 2> m_held; // by Until
};
