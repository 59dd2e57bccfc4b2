#pragma once

#include "model/product_model.h"
#include "model/taxonomy_model.h"
#include "sale/product_add.h"
#include "state/home_widget/key_pace.h"
#include "state/home_widget/new_product_gate.h"
#include "state/home_widget/reads/picture_cache.h"
#include "state/home_widget/reads/sales_reads.h"
#include "state/home_widget/search_box_keys.h"
#include "state/home_widget/search_scheduler.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ProductWidgetState;
class SaleSession;
class Settings;
class ShellEvents;

// The product pane's state: the search text, the products on show (at most
// 25), the categories and the chosen one. It runs the first load and every
// search, reads weighing-scale codes, adds a product by itself on a single
// hit and looks numeric text up as a sub-SKU.
//
// Every load or search gets a serial number; an answer that arrives after a
// newer one was started is dropped whole (nothing shown, nothing added), so
// a scanner's keys can never leave an older answer on show or in the cart.
//
// What acts on the text by itself waits for the box's keys
// (SearchBoxKeys); a text that nothing matches goes through the "Add
// Product" offer's gate (NewProductGate).
//
// Enter looks the text up exactly (a weighed code, else a SKU, else a
// sub-SKU) before anything else acts on it. What Enter adds is added even
// when the next scan's keys come before the answer; the box is cleared
// only while it still holds the text the add was for.
//
// The searches go through a SearchScheduler: one at a time, keys typed
// meanwhile only replace the text waiting, an outdated search is stopped
// and dropped, and Enter's look-up goes before the text waiting.
//
// The product grid's state is this pane's own: every list put on show is
// handed to it, and its taps add through this pane.
class ProductListWidgetState : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        std::shared_ptr<SalesReads> reads;    // the controllers when empty
        Settings* settings = nullptr;         // the settings store of the process
        std::optional<PictureCache> pictures; // the documents folder when empty
        ShellEvents* shell = nullptr;         // the installed shell events, at each use
    };

    // The topic of the message naming an unknown code (NewProductGate).
    static constexpr const char* unknownCodeTopic = NewProductGate::unknownCodeTopic;

    // Adds go into `session`, which must outlive this state.
    explicit ProductListWidgetState(SaleSession& session, QObject* parent = nullptr);
    ProductListWidgetState(SaleSession& session, Collaborators with, QObject* parent = nullptr);

    // The first load and the category load, side by side, not awaited.
    void start();

    const std::string& searchText() const { return m_searchText; }
    const std::vector<ProductModel>& products() const { return m_products; }
    const std::vector<TaxonomyModel>& categories() const { return m_categories; }
    // Index of the chosen category in categories().
    std::optional<size_t> chosenCategory() const { return m_chosenCategory; }
    bool isLoading() const { return m_loading; }
    // Counts the lists put on show; a card load for an older list is dropped.
    int listNumber() const { return m_listNumber; }
    // The product grid, fed with every list put on show.
    ProductWidgetState& grid() const { return *m_grid; }
    SalesReads& reads() const { return *m_reads; }
    const std::shared_ptr<SalesReads>& readsPointer() const { return m_reads; }

    // The search text set as a whole (a suggestion's SKU, a test's input):
    // it counts as ended. Searching is the caller's choice.
    void setSearchText(std::string text);
    // A key made at `at` (KeyTime) in the search box that typed `typed`
    // (KeyPace::key): the text is open until Enter or the end of a scanner's
    // burst. Searching is the caller's choice.
    void typeSearchText(std::string text, DateTime at, std::optional<std::string> typed = std::nullopt,
                        bool autoRepeat = false);
    // A key pressed in the search box, before it edits the text (KeyPace::pressed).
    void keyPressed(DateTime at, bool modifier, bool autoRepeat) {
        m_keys->pressed(at, modifier, autoRepeat);
    }
    // A mouse or touch press made at `at` (KeyPace::pointerPressed): the
    // keys of the search box it does not join are decided first; whether it
    // waits for them (KeyPace::runDecided).
    bool pointerPressed(DateTime at) { return m_keys->pointerPressed(at); }
    // At a burst's Return or end: the code the burst keyed replaces a text
    // it was typed after (searchTextReplaced). Gives whether it did;
    // searching is the caller's choice.
    bool takeBurstText(std::optional<DateTime> returnAt = std::nullopt);
    // Enter, a burst's end, or a text set whole: the actions held for the
    // text run.
    bool isTextEnded() const { return m_keys->isEnded(); }
    // The search box lost the keyboard, or a key went to another field of
    // the sales screen: until the next key or Enter in the box its text is
    // named on the message bar instead of being offered as a new product.
    void searchLeft() { m_gate->left(); }
    const KeyPace& pace() const { return m_keys->pace(); }

    QCoro::Task<void> loadProducts();
    QCoro::Task<void> loadCategories();
    // The search text cleared and the first products loaded again: a
    // product saved meanwhile is among them, and its code, scanned next,
    // adds it. Overtakes every search and what it held.
    void reloadFirstProducts();
    // A search on the current text; the reason only goes to the console.
    QCoro::Task<void> filterProducts(std::string reason);
    // A chip: choosing the chosen one again clears the category. Searches.
    void chooseCategory(std::optional<size_t> index);

    // Reads the variation with what its line shows and hands the add (and
    // that read, so a new line reads nothing more) to the sales screen at the
    // given price, else at the variation's selling price; nothing when the
    // variation is gone or its price is no number. An add decided by a
    // search is decided while that search is the latest; the fetch here only
    // prices it, so a scan typed meanwhile cannot drop it.
    QCoro::Task<void> addVariation(ProductAdd add);
    // The product grid's tap: an add at the variation's own price (not
    // awaited), dropped once this state is gone.
    std::function<void(long long variationId)> tapAdd();

    // Enter in the search box. A weighed code is looked up as such and
    // added. Any other text, trimmed, is looked up exactly in the search's
    // scope: one product with that SKU (ignoring case), else (no product
    // with it) one variation with it as sub-SKU, is added as a single hit
    // is. Otherwise the text is ended: with `searchOnEnterOnly` it is
    // searched as typed; else, once the answer to the text as it stands has
    // come (still the latest, and it added nothing by itself), the text
    // becomes the SKU of the highlighted product of that answer, which is
    // looked up exactly in the same way and else searched.
    void submitSearch(int highlighted, bool searchOnEnterOnly);
    // A scanner's code keyed into another field of the sales screen (the
    // discount, the charge): it takes the search text's place and is looked
    // up exactly as Enter looks a code up (a weighed code, a SKU, a
    // sub-SKU) and added. A code that nothing matches is named, never
    // offered as a new product: the cashier is busy in that field.
    void ringUp(std::string code);

signals:
    void productsChanged();
    void loadingChanged(bool loading);
    void categoriesChanged();
    // The state replaced the search text (cleared it, or put a SKU in it).
    void searchTextReplaced(const QString& text);
    // A search answered nothing for a non-blank text: the "Add Product"
    // dialog, with the text as the new product's SKU. Once per answer, once
    // no key came for a second (for a text Enter ended, a second after
    // Enter), never once the text was left, and never while "addNewProduct"
    // is hidden.
    void addProductRequested(const QString& sku);
    // An answer settled (applied, dropped or failed).
    void answerSettled(long long serial);

private:
    struct Answer {
        long long serial = 0;
        std::string text;  // lower-cased
        std::string typed; // as it stood in the box
        bool settled = false;
        bool added = false;
        std::vector<ProductModel> products;
        // Enter was pressed on this answer's text: the highlighted product.
        std::optional<int> enterHighlighted;
        // A code rung up from another field: named when nothing matches.
        bool namedUnlessFound = false;
    };

    // Starts a load or search: every earlier one is overtaken from now on.
    std::shared_ptr<Answer> begin(std::string text);
    bool isLatest(const Answer& answer) const { return answer.serial == m_serial; }
    void settle(Answer& answer);
    // The end of every load and search: the indicator cleared while it is
    // the latest, then settled.
    void finish(Answer& answer);
    using Until = SearchBoxKeys::Until;
    void enterAnswered(Answer& answer);
    // The scheduler's answer to a text: what it found acted on while it is
    // the latest; a dropped answer is only settled.
    QCoro::Task<void> searched(std::shared_ptr<Answer> answer, SearchScheduler::Answer found);

    using Entered = NewProductGate::Entered;
    void show(std::vector<ProductModel> products);
    void setLoading(bool loading);
    void replaceSearchText(std::string text);
    std::string weightScale() const;
    Settings& settings() const;
    // The chosen category's id, which every search and look-up is kept to.
    std::optional<long long> chosenCategoryId() const;

    // What Enter does when no exact look-up adds: the text is ended and
    // searched (on Enter only) or swapped for the highlighted SKU.
    enum class OnNoMatch { enterAsTyped, search, name };
    void enterAsTyped(int highlighted, bool searchOnEnterOnly);
    // Looks the text up as a SKU, then as a sub-SKU; adds on one match.
    QCoro::Task<void> enterExact(std::string typed, int highlighted, bool searchOnEnterOnly,
                                 OnNoMatch onNoMatch, std::shared_ptr<Entered> entered = nullptr);
    // Enter on a weighed code (WeightCode): its own look-up, which adds
    // whatever was typed since; named when nothing matches, if asked. False
    // for any other text.
    bool enterWeightCode(const std::string& typed, bool namedUnlessFound);
    // An add that Enter decided: it lands whatever was typed since.
    void addEntered(const ProductAdd& add, const std::string& typed);

    // `entered`: Enter's look-up, which adds whatever was typed since.
    QCoro::Task<void> searchCode(std::shared_ptr<Answer> answer, bool entered = false);
    void searchText(std::shared_ptr<Answer> answer);

    SaleSession& m_session;
    std::shared_ptr<SalesReads> m_reads;
    Settings* m_settings;
    ProductWidgetState* m_grid;

    std::string m_searchText;
    // The text an Enter's look-up runs for, until it answers or the text changes.
    std::optional<std::string> m_entering;
    std::vector<ProductModel> m_products;
    std::vector<TaxonomyModel> m_categories;
    std::optional<size_t> m_chosenCategory;
    bool m_loading = false;
    int m_listNumber = 0;
    long long m_serial = 0;
    std::shared_ptr<Answer> m_latest;
    SearchBoxKeys* m_keys;
    NewProductGate* m_gate;
    SearchScheduler* m_searches;
};
