#pragma once

#include "helpers/date_time.h"

#include <QObject>

#include <optional>
#include <string>

class Language;
class ProductListWidgetState;
class Settings;

// The filter bar's state: the two search settings (read once, at start), the
// show/hide choices of its two sections, the highlighted product of the
// keyboard choice, and what typing and Enter in the search box do to the
// product pane's search.
class FilterWidgetState : public QObject {
    Q_OBJECT
public:
    explicit FilterWidgetState(Settings* settings = nullptr, QObject* parent = nullptr);
    // The filter bar of that product pane, which must outlive it.
    explicit FilterWidgetState(ProductListWidgetState& list, Settings* settings = nullptr,
                               QObject* parent = nullptr);

    // Reads searchOnEnterOnly and productSearchMethod ("searchBox" turns the
    // suggestion list on).
    void loadSOE();

    bool searchOnEnterOnly() const { return m_searchOnEnterOnly; }
    bool suggestionBoxMode() const { return m_suggestionBox; }

    bool searchShown() const { return m_searchShown; }
    bool categoriesShown() const { return m_categoriesShown; }
    void toggleSearch();
    void toggleCategories();

    // The cashier changed the search box's text (typing, pasting, a
    // scanner's keys) with a key made at `at` (KeyTime; none: now by the
    // clock) that typed `typed` (KeyPace::key): unless search on Enter only
    // is on, the pane searches.
    void textEdited(const std::string& text, std::optional<DateTime> at = std::nullopt,
                    std::optional<std::string> typed = std::nullopt, bool autoRepeat = false);
    // A key made at `at` pressed in the search box, before it edits the
    // text: a scanner's burst it does not join is over first, and is looked
    // up as at its end (the next code never replaces it); a modifier (Shift)
    // is part of the keys' pace.
    void keyPressed(DateTime at, bool modifier = false, bool autoRepeat = false);
    // Enter made at `at` (none: now) in the search box: the pane's Enter for
    // the highlighted product; then the box takes the focus with its text
    // selected (searchTextSelected), so the next key replaces it. Unless
    // search on Enter only is on, Enter on a blank text chooses nothing: no
    // suggestion shows for it, and the product on show may be the start
    // grid's first. A scanner's Return is its code's: the code alone is
    // looked up, whatever text it was typed after, and a Return that comes
    // after the burst's end looked the code up does nothing more.
    void enter(std::optional<DateTime> at = std::nullopt);
    // Enter or the end of a scanner's burst ended the text and no edit came
    // since: the next key replaces it, whatever took the selection
    // meanwhile (a dialog, a look-up).
    bool textEnded() const { return m_textEnded; }
    // The cashier put the cursor into the text: the next key edits it.
    void cursorPlaced() { m_textEnded = false; }

    // Whether the suggestion list may show: the search box has the focus
    // (or the pointer is over the list) and no Enter or choice closed it.
    bool suggestionsAllowed() const { return m_suggestionsAllowed; }
    void setSuggestionsAllowed(bool allowed) { m_suggestionsAllowed = allowed; }

    int highlighted() const { return m_highlighted; }
    // Arrow keys over the products on show: the highlight cycles through the
    // first five (or fewer); nothing while none is on show.
    void arrowDown(size_t productCount);
    void arrowUp(size_t productCount);

    // A name that carries English and Arabic words: in English the Arabic
    // letters are taken out, in Arabic the Latin ones, then trimmed.
    static std::string filteredName(const std::string& name, const Language& language);

    // A suggestion entry: the product's name and, for a single product whose
    // first variation's price is known, a second line with that price as
    // stored.
    static std::string suggestionText(const std::string& name, const std::string& type,
                                      const std::optional<std::string>& firstPrice);

signals:
    void changed();
    void searchTextSelected();

private:
    ProductListWidgetState* m_list = nullptr;
    Settings* m_settings;
    bool m_searchOnEnterOnly = false;
    bool m_suggestionBox = false;
    bool m_searchShown = true;
    bool m_categoriesShown = true;
    int m_highlighted = 0;
    bool m_suggestionsAllowed = true;
    bool m_textEnded = false;

    // A scanner's code with no Enter: looked up as Enter would, unless only
    // Enter searches.
    void burstEnded();
    // The burst's code replaces what the text held before it.
    void takeBurst(std::optional<DateTime> returnAt = std::nullopt);
};
