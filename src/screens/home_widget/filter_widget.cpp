/*
 * Builds the search box with its suggestions and the strip of categories, and passes typed,
 * scanned and clicked input on to the filter and list states. A key reaches eventFilter() first,
 * which notes its time and text in m_key; the edit or Enter that follows hands those notes to the
 * filter state. Signals of the states lead back into refresh(), refreshSuggestions() and
 * rebuildChips(). Clicks made while the latest keys may still be a code are held in m_presses
 * until the run of keys is decided. Sections hidden by AppGlobals are not built, so the methods
 * test their pointers first.
 */
#include "screens/home_widget/filter_widget.h"

#include "helpers/app_globals.h"
#include "helpers/language.h"
#include "helpers/timers.h"
#include "screens/home_widget/press_hold.h"
#include "screens/widgets/animations.h"
#include "screens/widgets/button_style.h"
#include "screens/widgets/button_text.h"
#include "screens/widgets/screen_text.h"
#include "state/home_widget/filter_widget_state.h"
#include "state/home_widget/key_pace.h"
#include "state/home_widget/key_time.h"
#include "state/home_widget/product_list_widget_state.h"
#include "state/home_widget/product_widget_state.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A text of spaces alone counts as no search, so it opens no suggestions.
bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

} // namespace

// The list is held by reference and must outlive the widget; the filter state is created here as
// its child. The grid may be null: suggestions then carry no price.
FilterWidget::FilterWidget(ProductListWidgetState& list, const ProductWidgetState* grid, QWidget* parent)
    : QWidget(parent), m_list(list), m_grid(grid), m_state(new FilterWidgetState(list, nullptr, this)) {
    setObjectName("FilterWidget");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 0);

    if (!AppGlobals::isHidden("categoriesSearchOptional")) {
        auto* row = new QHBoxLayout();
        const QString linkStyle =
            QStringLiteral("QPushButton { border: none; font-weight: bold; color: %1; }")
                .arg(ButtonStyle::primaryColor().name());
        m_searchToggle = new QPushButton(this);
        m_searchToggle->setObjectName("HideSearchAndBrand");
        m_searchToggle->setStyleSheet(linkStyle);
        // Like the other buttons here it refuses the focus, so a click leaves the keyboard in the
        // search box.
        m_searchToggle->setFocusPolicy(Qt::NoFocus);
        connect(m_searchToggle, &QPushButton::clicked, m_state, &FilterWidgetState::toggleSearch);
        m_categoriesToggle = new QPushButton(this);
        m_categoriesToggle->setObjectName("HideCategories");
        m_categoriesToggle->setStyleSheet(linkStyle);
        m_categoriesToggle->setFocusPolicy(Qt::NoFocus);
        connect(m_categoriesToggle, &QPushButton::clicked, m_state, &FilterWidgetState::toggleCategories);
        row->addWidget(m_searchToggle);
        row->addStretch();
        row->addWidget(m_categoriesToggle);
        column->addLayout(row);
    }

    if (!AppGlobals::isHidden("search")) {
        m_searchSection = new QWidget(this);
        m_searchSection->setObjectName("SearchSection");
        auto* searchColumn = new QVBoxLayout(m_searchSection);
        searchColumn->setContentsMargins(0, 0, 0, 0);
        m_search = new QLineEdit(m_searchSection);
        m_search->setObjectName("SearchProducts");
        m_search->setPlaceholderText(word("SearchProducts"));
        m_search->setClearButtonEnabled(false);
        m_search->setStyleSheet("QLineEdit { background-color: #EEEEEE; border: none; border-radius: 8px; "
                                "padding: 8px; }");
        // The filter sees each key before the line edit does, which lets m_key be ready when
        // textEdited or returnPressed arrives.
        m_search->installEventFilter(this);
        searchColumn->addWidget(m_search);
        // A click made while the box's keys may still be a code waits until
        // they are decided: the code is looked up first, then the click acts.
        m_presses = new PressHold(this, [this](DateTime at) {
            // With no run of keys open there is nothing to wait for. Otherwise the list judges by
            // the time of the press whether the click must wait or the run is settled by it.
            if (!m_list.pace().runOpen())
                return PressHold::Finds::none;
            return m_list.pointerPressed(at) ? PressHold::Finds::waits : PressHold::Finds::decided;
        });
        connect(&m_list.pace(), &KeyPace::runDecided, this, [this]() {
            // Not inside the decision: what it starts (the code's look-up)
            // is under way before the click acts.
            QMetaObject::invokeMethod(this, &FilterWidget::deliverPresses, Qt::QueuedConnection);
        });
        m_suggestions = new QListWidget(m_searchSection);
        m_suggestions->setObjectName("Suggestions");
        m_suggestions->setMaximumHeight(200);
        m_suggestions->setFocusPolicy(Qt::NoFocus);
        m_suggestions->hide();
        searchColumn->addWidget(m_suggestions);
        column->addWidget(m_searchSection);

        connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
            // A key press leaves its time, text and repeat flag here for the edit it causes. An
            // edit without a key, such as a paste from the mouse menu, passes the text alone.
            if (m_key)
                m_state->textEdited(text.toStdString(), m_key->at, m_key->typed, m_key->autoRepeat);
            else
                m_state->textEdited(text.toStdString());
            refreshSuggestions();
        });
        connect(m_search, &QLineEdit::returnPressed, this,
                [this]() { m_state->enter(m_key ? std::optional<DateTime>(m_key->at) : std::nullopt); });
        // The next key, a scanner's first among them, replaces the text.
        connect(m_state, &FilterWidgetState::searchTextSelected, this, [this]() {
            m_search->setFocus();
            m_search->selectAll();
            refreshSuggestions();
        });
        connect(m_suggestions, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            const int row = m_suggestions->row(item);
            // Suggestion i stands for product i. The products can change before the queued refresh
            // redraws the rows, so the index is checked against the present list.
            if (row < 0 || static_cast<size_t>(row) >= m_list.products().size())
                return;
            // A copy is taken, since the filtering below may replace the products the SKU is read
            // from.
            const QString sku = QString::fromStdString(m_list.products()[static_cast<size_t>(row)].sku);
            // setText() does not emit textEdited, so the list has to be told the new text
            // separately.
            m_search->setText(sku);
            m_list.setSearchText(sku.toStdString());
            // Forbidden before the filtering starts, so that the refresh it brings about does not
            // open the suggestions again.
            m_state->setSuggestionsAllowed(false);
            m_list.filterProducts("search changed");
            m_search->clearFocus();
            // Not inside the list's own click: refreshing deletes the item.
            QMetaObject::invokeMethod(this, &FilterWidget::refreshSuggestions, Qt::QueuedConnection);
        });
        connect(&m_list, &ProductListWidgetState::searchTextReplaced, this, [this](const QString& text) {
            // Setting an equal text would still reset the cursor and the selection, so it is left
            // out.
            if (m_search->text() != text)
                m_search->setText(text);
            // Enter's swap for a SKU: the next scan replaces it.
            if (!text.isEmpty())
                m_search->selectAll();
        });
        // Queued for the same reason as after a click on a suggestion: filterProducts() runs
        // inside that click, and a direct refresh would delete the clicked item.
        connect(&m_list, &ProductListWidgetState::productsChanged, this, &FilterWidget::refreshSuggestions,
                Qt::QueuedConnection);
        // The prices in the suggestions come from the grid's cards, so a changed card redraws
        // them.
        if (m_grid)
            connect(m_grid, &ProductWidgetState::cardChanged, this, &FilterWidget::refreshSuggestions);
    }

    if (!AppGlobals::isHidden("categories")) {
        m_categoriesSection = new QWidget(this);
        m_categoriesSection->setObjectName("CategoriesSection");
        auto* categoriesColumn = new QVBoxLayout(m_categoriesSection);
        categoriesColumn->setContentsMargins(0, 0, 0, 0);
        auto* heading = new QLabel(word("categories"), m_categoriesSection);
        heading->setObjectName("categories");
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
        categoriesColumn->addWidget(heading);
        auto* strip = new QScrollArea(m_categoriesSection);
        strip->setObjectName("CategoryStrip");
        // Two rows of chips need 40 + 6 + 40 = 86 pixels; the rest is left for the horizontal
        // scroll bar, the only one allowed.
        strip->setFixedHeight(120);
        strip->setWidgetResizable(true);
        strip->setFrameShape(QFrame::NoFrame);
        strip->setFocusPolicy(Qt::NoFocus); // a tap on a category keeps the keyboard in the box
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_chips = new QWidget(strip);
        m_chipGrid = new QGridLayout(m_chips);
        m_chipGrid->setContentsMargins(0, 0, 0, 0);
        m_chipGrid->setSpacing(6);
        strip->setWidget(m_chips);
        categoriesColumn->addWidget(strip);
        column->addWidget(m_categoriesSection);
        connect(&m_list, &ProductListWidgetState::categoriesChanged, this, &FilterWidget::rebuildChips);
    }

    connect(m_state, &FilterWidgetState::changed, this, &FilterWidget::refresh);
    // Called after the connections are made, so a change it announces is not missed.
    m_state->loadSOE();
    refresh();
    // The box starts with the keyboard, so a code can be scanned without a click first.
    if (m_search)
        m_search->setFocus();
}

void FilterWidget::refresh() {
    // Both toggles are created together, so one test covers the two.
    if (m_searchToggle) {
        // The word names what a click will do: while the search is shown it offers to hide it,
        // with the arrow up.
        ButtonText::set(m_searchToggle,
                        (m_state->searchShown() ? QStringLiteral("▲ ") : QStringLiteral("▼ ")) +
                            word(m_state->searchShown() ? "HideSearchAndBrand" : "ShowSearchAndBrand"));
        ButtonText::set(m_categoriesToggle,
                        (m_state->categoriesShown() ? QStringLiteral("▲ ") : QStringLiteral("▼ ")) +
                            word(m_state->categoriesShown() ? "HideCategories" : "ShowCategories"));
    }
    if (m_searchSection) {
        Animations::slideVisible(m_searchSection, m_state->searchShown());
        // Opening the section brings the keyboard back to the box. While this widget is not
        // visible, a refresh must not move the focus.
        if (m_state->searchShown() && !m_search->hasFocus() && isVisible())
            m_search->setFocus();
    }
    if (m_categoriesSection)
        Animations::slideVisible(m_categoriesSection, m_state->categoriesShown());
    refreshSuggestions();
}

void FilterWidget::refreshSuggestions() {
    if (!m_suggestions)
        return;
    const auto& products = m_list.products();
    // All four must hold: the suggestion mode is on, nothing has closed the box since, the text is
    // more than blanks, and there are products to list.
    const bool show = m_state->suggestionBoxMode() && m_state->suggestionsAllowed() &&
                      !isBlank(m_search->text()) && !products.empty();
    // Emptied even when nothing will be shown, so that no row of an earlier search is left behind.
    // This deletes the items, which is why callers inside a click on one must queue the call.
    m_suggestions->clear();
    if (show) {
        // Twelve products give five rows, three give three.
        const size_t count = std::min<size_t>(products.size(), 5);
        // The grid's cards are the same products in the same order until
        // the grid takes the new list.
        const bool cardsMatch = m_grid && m_grid->cards().size() == products.size();
        for (size_t i = 0; i < count; ++i) {
            std::optional<std::string> price;
            // Equal sizes do not prove equal lists, so each card is checked by its product's id;
            // on a mismatch the row goes without a price rather than with another product's.
            if (cardsMatch && m_grid->cards()[i].product.id == products[i].id)
                price = m_grid->cards()[i].firstPrice;
            auto* item = new QListWidgetItem(QString::fromStdString(FilterWidgetState::suggestionText(
                                                 products[i].name, products[i].type, price)),
                                             m_suggestions);
            // Blue at 10 % opacity for the highlighted entry, light grey for the rest.
            item->setBackground(static_cast<int>(i) == m_state->highlighted() ? QColor(33, 150, 243, 26)
                                                                              : QColor(0xEE, 0xEE, 0xEE));
        }
    }
    m_suggestions->setVisible(show);
}

void FilterWidget::rebuildChips() {
    // takeAt() only detaches the item. The layout item and its button are separate objects, and
    // both must be deleted, or the old chips would stay visible behind the new ones.
    while (QLayoutItem* item = m_chipGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& categories = m_list.categories();
    for (size_t i = 0; i < categories.size(); ++i) {
        const QString label =
            QString::fromStdString(FilterWidgetState::filteredName(categories[i].name, currentLanguage()));
        auto* chip = new QPushButton(m_chips);
        // Named after the unfiltered name, so the object name does not change with the language,
        // while the label does.
        chip->setObjectName(QString::fromStdString(categories[i].name));
        chip->setCheckable(true);
        chip->setChecked(m_list.chosenCategory() == i);
        chip->setFixedSize(150, 40);
        chip->setFocusPolicy(Qt::NoFocus);
        // Cut at 140 of the 150 pixels, which leaves a little space at the sides; the tooltip
        // holds the whole label.
        ButtonText::set(chip, chip->fontMetrics().elidedText(label, Qt::ElideRight, 140));
        chip->setToolTip(label);
        chip->setStyleSheet(
            QStringLiteral("QPushButton { background-color: #EEEEEE; border: 1px solid grey; "
                           "border-radius: 8px; color: black; }"
                           "QPushButton:checked { background-color: %1; color: white; border: none; }")
                .arg(ButtonStyle::primaryColor().name()));
        // The index is captured by value and is good only for the present list; categoriesChanged
        // rebuilds the chips and with them the indexes.
        connect(chip, &QPushButton::clicked, this, [this, i]() { m_list.chooseCategory(i); });
        // Fills column by column over two rows: 0 goes to row 0, column 0; 1 to row 1, column 0; 2
        // to row 0, column 1; 5 to row 1, column 2.
        m_chipGrid->addWidget(chip, static_cast<int>(i % 2), static_cast<int>(i / 2));
    }
}

void FilterWidget::deliverPresses() {
    // The call was queued, and a new run of keys may have begun in the meantime; the clicks then
    // wait for that one's decision.
    if (!m_list.pace().runOpen())
        m_presses->deliver();
}

// Types a scanned code into the box as if the scanner had sent it there. The focus is taken first,
// because gaining it can itself change the selection.
void FilterWidget::typeScan(const std::vector<ScanBurstFilter::Key>& keys,
                            std::optional<quint64> returnStamp) {
    if (!m_search)
        return;
    takeKeyboard();
    // A text a person left unended there would else be glued before the code.
    m_search->selectAll();
    std::vector<ScanBurstFilter::Key> typed = keys;
    // Return goes in as the last key with its own time, so the code ends the way a scan typed
    // straight into the box does. Without a stamp the text is left unended.
    if (returnStamp)
        typed.push_back({Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), *returnStamp});
    ScanBurstFilter::type(m_search, typed);
}

// Unlike typeScan(), this does not select the old text itself, so the keys can continue what
// already stands in the box.
void FilterWidget::typeKeys(const std::vector<ScanBurstFilter::Key>& keys) {
    if (!m_search)
        return;
    takeKeyboard();
    ScanBurstFilter::type(m_search, keys);
}

void FilterWidget::takeKeyboard() {
    // In a window that is not active, setFocus() only marks the widget for later; the window has
    // to be activated for the keys to arrive.
    if (!m_search->window()->isActiveWindow())
        m_search->window()->activateWindow();
    m_search->setFocus();
}

bool FilterWidget::eventFilter(QObject* watched, QEvent* event) {
    // The notes belong to one key. Left in place, they would be credited to a later edit that no
    // key made.
    if (watched == m_search && event->type() == QEvent::KeyRelease)
        m_key.reset();
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys that type nothing, such as arrows or Shift, are noted with an empty text but still
        // with their time.
        m_key =
            HandledKey{KeyTime::of(*key), ScanBurstFilter::typesText(*key) ? key->text().toStdString() : "",
                       key->isAutoRepeat()};
        // A scanner's Shift for a capital is part of its code's pace; a code
        // this key does not join is over before the key edits the text.
        // Enter ends the text itself, with its one look-up.
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
            // Must come before the test below, since this key may itself close the run the click
            // was waiting for.
            m_state->keyPressed(m_key->at, ScanBurstFilter::isModifier(*key), key->isAutoRepeat());
            // A click held for the keys before this one acts before it; when
            // it took the keyboard elsewhere, the key follows.
            if (m_presses->holding() && !m_list.pace().runOpen()) {
                m_presses->deliver();
                // Read after the delivery, because the click may have moved the focus to another
                // field.
                QWidget* focus = QApplication::focusWidget();
                if (focus && focus != m_search && focus->isVisible()) {
                    // The key edits the other widget, so its notes must not stay for this box. It
                    // is sent on there with its own time, and returning true keeps it from being
                    // typed here as well.
                    m_key.reset();
                    ScanBurstFilter::type(focus,
                                          {{key->key(), key->modifiers(), key->text(), key->timestamp()}});
                    return true;
                }
            }
        }
        // After Enter the next key, a scanner's first, replaces the text,
        // whatever took its selection since.
        if (m_state->textEnded() && m_search->selectedText() != m_search->text())
            m_search->selectAll();
        const size_t count = m_list.products().size();
        // With products listed the arrows move the highlight and go no further; with none they
        // pass on to the line edit.
        if (key->key() == Qt::Key_Down && count > 0) {
            m_state->arrowDown(count);
            return true;
        }
        if (key->key() == Qt::Key_Up && count > 0) {
            m_state->arrowUp(count);
            return true;
        }
    }
    if (watched == m_search && event->type() == QEvent::FocusOut) {
        // The short wait lets a click on the suggestions arrive before they close. Afterwards they
        // are closed only if the focus has not come back and the mouse is not over them.
        Timers::singleShot(100, this, [this]() {
            if (!m_search->hasFocus() && !m_suggestions->underMouse()) {
                m_state->setSuggestionsAllowed(false);
                refreshSuggestions();
            }
        });
    }
    // The filter runs before the line edit, so the state learns of the click before the cursor
    // moves.
    if (watched == m_search && event->type() == QEvent::MouseButtonPress)
        m_state->cursorPlaced();
    if (watched == m_search && event->type() == QEvent::FocusIn) {
        // A finished text is selected whole, so the next key starts a new search instead of adding
        // to the old one.
        if (m_state->textEnded())
            m_search->selectAll();
        m_state->setSuggestionsAllowed(true);
        refreshSuggestions();
    }
    return QWidget::eventFilter(watched, event);
}
