#pragma once

#include "helpers/date_time.h"
#include "screens/home_widget/scan_burst_filter.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class FilterWidgetState;
class PressHold;
class ProductListWidgetState;
class ProductWidgetState;
class QLineEdit;
class QListWidget;
class QPushButton;
class QHBoxLayout;
class QGridLayout;
class QLabel;

// The filter bar above the product grid: show/hide buttons, the search box
// with its suggestions, and the category chips in two rows.
class FilterWidget : public QWidget {
    Q_OBJECT
public:
    // `grid` gives the suggestions their prices (the grid's cards are the
    // products on show, in order); without it they show names only.
    explicit FilterWidget(ProductListWidgetState& list, const ProductWidgetState* grid = nullptr,
                          QWidget* parent = nullptr);
    QListWidget* suggestions() const { return m_suggestions; }

    QLineEdit* searchBox() const { return m_search; }
    FilterWidgetState& state() const { return *m_state; }
    // A scanner's keys that a dialog over the screen passed on: typed into
    // the search box with their own stamps, and their Return when they came
    // with one, as if no dialog had been open. The code replaces whatever
    // the box held, as a burst typed into it does.
    void typeScan(const std::vector<ScanBurstFilter::Key>& keys, std::optional<quint64> returnStamp);
    // Keys a dialog over the screen still got after it closed (the window
    // system's, made before the keyboard left it): typed into the search
    // box with their own stamps, as if it had had them all along.
    void typeKeys(const std::vector<ScanBurstFilter::Key>& keys);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void rebuildChips();
    void refreshSuggestions();
    // The box's keys are decided: a click held for them acts.
    void deliverPresses();
    // The window and the search box take the keyboard.
    void takeKeyboard();

    ProductListWidgetState& m_list;
    const ProductWidgetState* m_grid;
    FilterWidgetState* m_state;
    QPushButton* m_searchToggle = nullptr;
    QPushButton* m_categoriesToggle = nullptr;
    QWidget* m_searchSection = nullptr;
    QLineEdit* m_search = nullptr;
    QListWidget* m_suggestions = nullptr;
    QWidget* m_categoriesSection = nullptr;
    QWidget* m_chips = nullptr;
    QGridLayout* m_chipGrid = nullptr;
    // The key being handled: its edit of the text is timed by when it was
    // made, and its Enter too.
    struct HandledKey {
        DateTime at;
        std::string typed;
        bool autoRepeat;
    };
    std::optional<HandledKey> m_key;
    PressHold* m_presses = nullptr; // with the search box
};
