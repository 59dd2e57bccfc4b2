/*
 * Turns the product pane's keys, Enters, scans and category chips into reads, a product list and
 * cart adds. A load or search takes its serial in begin(), does its reads and closes in finish(),
 * which also takes up an Enter waiting for it. What a plain search reads is used only while its
 * serial is still m_serial; the look-ups Enter starts skip that test and go through addEntered()
 * to addVariation(). Coroutines may resume after the screen is gone, so they test a QPointer
 * before touching members again.
 */
#include "state/home_widget/product_list_widget_state.h"

#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/read_rules.h"
#include "sale/weight_code.h"
#include "state/home_widget/cart_line_widget_state.h"
#include "state/home_widget/product_widget_state.h"
#include "state/home_widget/sale/sale_session.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <stop_token>
#include <utility>

namespace {

constexpr long long firstProductsLimit = 25;

std::string lowerCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// The backward search's base() points just past the last non-space, so " ab " gives positions 1
// and 3 and returns "ab". For spaces alone, first is the end and last the beginning; the test
// below then gives an empty string instead of building one from a reversed range.
std::string trimmed(const std::string& text) {
    const auto space = [](unsigned char c) { return std::isspace(c); };
    const auto first = std::find_if_not(text.begin(), text.end(), space);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), space).base();
    return first < last ? std::string(first, last) : std::string();
}

} // namespace

ProductListWidgetState::ProductListWidgetState(SaleSession& session, QObject* parent)
    : ProductListWidgetState(session, Collaborators{}, parent) {}

// The order of the member declarations counts here: m_reads is ready before m_grid is built from
// it. tapAdd() may be called this early because it only wraps a QPointer to this object, whose
// QObject base already exists.
ProductListWidgetState::ProductListWidgetState(SaleSession& session, Collaborators with, QObject* parent)
    : QObject(parent), m_session(session), m_reads(with.reads ? with.reads : SalesReads::controllers()),
      m_settings(with.settings),
      m_grid(
          new ProductWidgetState(m_reads, with.pictures ? *with.pictures : PictureCache(), tapAdd(), this)),
      m_keys(new SearchBoxKeys(this)),
      m_gate(new NewProductGate([this]() { return m_searchText; }, with.shell, this)),
      m_searches(new SearchScheduler(
          [this](std::string text, std::stop_token stop) {
              return m_reads->searchProducts(chosenCategoryId(), std::move(text), std::move(stop));
          },
          this)) {
    connect(m_gate, &NewProductGate::offered, this, &ProductListWidgetState::addProductRequested);
}

Settings& ProductListWidgetState::settings() const {
    return m_settings ? *m_settings : Settings::instance();
}

// m_chosenCategory is an index into m_categories. It stays in range because chooseCategory()
// refuses larger ones and loadCategories() clears it when it replaces the list.
std::optional<long long> ProductListWidgetState::chosenCategoryId() const {
    if (!m_chosenCategory)
        return std::nullopt;
    return m_categories[*m_chosenCategory].id;
}

std::string ProductListWidgetState::weightScale() const {
    return settings().getString(SettingsKeys::weightScale, SettingsKeys::weightScaleDefault);
}

void ProductListWidgetState::start() {
    loadProducts();
    loadCategories();
}

void ProductListWidgetState::setSearchText(std::string text) {
    m_gate->textReplaced();
    m_searchText = std::move(text);
    // submitSearch() ignores an Enter while m_entering equals the text, so a new text has to clear
    // it, even one that reads the same: a second scan of one code then gets a look-up of its own.
    m_entering.reset();
    m_keys->setWhole();
}

void ProductListWidgetState::typeSearchText(std::string text, DateTime at, std::optional<std::string> typed,
                                            bool autoRepeat) {
    m_gate->keyTyped();
    m_searchText = std::move(text);
    m_entering.reset();
    m_keys->key(m_searchText, at, std::move(typed), autoRepeat);
}

// With "mil4006" in the box and "4006" as the burst's code, 7 characters are more than 4 and the
// text ends with the code, so "mil" is logged and the box becomes "4006". No code, or one equal to
// the whole text, changes nothing and gives false.
bool ProductListWidgetState::takeBurstText(std::optional<DateTime> returnAt) {
    const std::optional<std::string> code = m_keys->burstText(returnAt);
    if (!code || *code == m_searchText)
        return false;
    // The box holds the person's text with the code after it: name only
    // what was replaced.
    const bool after = m_searchText.size() > code->size() && m_searchText.ends_with(*code);
    Log::line("⌨ A scanned code replaced the text typed before it: " +
              (after ? m_searchText.substr(0, m_searchText.size() - code->size()) : m_searchText));
    replaceSearchText(*code);
    return true;
}

// Raising m_serial is what outdates earlier answers: once serial 4 is handed out, isLatest() is
// false for 3, though its reads may still run. QCoro tasks run at once up to their first wait, so
// a caller of loadProducts() has overtaken the rest by the time the call returns.
std::shared_ptr<ProductListWidgetState::Answer> ProductListWidgetState::begin(std::string text) {
    auto answer = std::make_shared<Answer>();
    answer->serial = ++m_serial;
    answer->text = std::move(text);
    m_latest = answer;
    // Held for an older answer, which this one overtakes.
    m_keys->dropHeld();
    m_searches->overtake();
    return answer;
}

// settled is set before the Enter is looked at, so both orders of events work: an Enter that came
// first is carried out here, and one that comes later finds settled true in enterAsTyped() and is
// carried out there.
void ProductListWidgetState::settle(Answer& answer) {
    answer.settled = true;
    emit answerSettled(answer.serial);
    enterAnswered(answer);
}

void ProductListWidgetState::finish(Answer& answer) {
    if (isLatest(answer))
        setLoading(false);
    settle(answer);
}

// Carries out an Enter that waited for this answer. The request is taken out first so that it runs
// once; an answer that already added something, or was overtaken, ends here.
void ProductListWidgetState::enterAnswered(Answer& answer) {
    const std::optional<int> highlighted = answer.enterHighlighted;
    answer.enterHighlighted.reset();
    if (!highlighted || answer.added || !isLatest(answer))
        return;
    // The text has hits: Enter goes on with them, and it is no unknown code.
    if (!answer.products.empty())
        m_gate->hasHits();
    if (*highlighted < 0 || static_cast<size_t>(*highlighted) >= answer.products.size())
        return;
    const std::string sku = answer.products[static_cast<size_t>(*highlighted)].sku;
    // A blank SKU names nothing to look up exactly, and one that reads as a weighed code is sorted
    // out by filterProducts(). The exact look-up falls back to a search, not to enterAsTyped(), so
    // one Enter does not pick a highlighted product twice.
    replaceSearchText(sku);
    // A SKU that is also part of other names or SKUs still names its product.
    if (isBlank(sku) || WeightCode::parse(lowerCased(sku)))
        filterProducts("search changed");
    else
        enterExact(sku, 0, false, OnNoMatch::search);
}

void ProductListWidgetState::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}

void ProductListWidgetState::replaceSearchText(std::string text) {
    setSearchText(std::move(text));
    emit searchTextReplaced(QString::fromStdString(m_searchText));
}

void ProductListWidgetState::show(std::vector<ProductModel> products) {
    m_products = std::move(products);
    const int listNumber = ++m_listNumber;
    m_grid->setProducts(m_products);
    emit productsChanged();
    // A one-product list under a search text gives way, once the list has
    // shown, to the first products (the text is cleared and searched).
    if (m_products.size() == 1 && !isBlank(m_searchText)) {
        m_keys->when(Until::textEnded, [this, listNumber]() {
            // By the time the timer fires, a single-hit add may have cleared the text or another
            // list may be on show. The blank test and the list number catch these, so no second
            // reload is started.
            QTimer::singleShot(0, this, [this, listNumber]() {
                if (m_listNumber != listNumber || isBlank(m_searchText))
                    return;
                replaceSearchText({});
                filterProducts("search changed");
            });
        });
    }
}

QCoro::Task<void> ProductListWidgetState::loadProducts() {
    QPointer<ProductListWidgetState> self(this);
    auto answer = begin({});
    setLoading(true);
    try {
        auto products = co_await m_reads->getProducts(firstProductsLimit, std::nullopt);
        if (!self)
            co_return;
        if (isLatest(*answer)) {
            answer->products = products;
            show(std::move(products));
        }
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error loading products: ") + e.what());
    }
    if (self)
        finish(*answer);
}

void ProductListWidgetState::reloadFirstProducts() {
    replaceSearchText({});
    loadProducts();
}

QCoro::Task<void> ProductListWidgetState::loadCategories() {
    QPointer<ProductListWidgetState> self(this);
    try {
        auto categories = co_await m_reads->getTaxonomies();
        if (!self)
            co_return;
        m_categories = std::move(categories);
        // The saved choice is an id, since an old index means nothing in a new list. An id no
        // longer among the categories leaves none chosen.
        m_chosenCategory.reset();
        if (const auto savedId = settings().getInt(SettingsKeys::selectedCategoryId)) {
            for (size_t i = 0; i < m_categories.size(); ++i) {
                if (m_categories[i].id == *savedId) {
                    m_chosenCategory = i;
                    break;
                }
            }
            // A saved id starts a search whether or not it was found. That search overtakes the
            // first load from start() if it still runs, so a late answer of that load cannot
            // replace the category's list.
            filterProducts("from select category id");
        }
        emit categoriesChanged();
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error loading categories: ") + e.what());
    }
}

// With 2 chosen, choosing 2 turns the index into none, which differs from 2, so the choice is
// cleared and a search runs. With none chosen and 3 categories, 5 becomes none by the range test,
// and the second comparison returns without a search.
void ProductListWidgetState::chooseCategory(std::optional<size_t> index) {
    if (index && *index >= m_categories.size())
        index.reset();
    if (index == m_chosenCategory)
        index.reset(); // the chosen chip again: no category
    if (index == m_chosenCategory)
        return;
    m_chosenCategory = index;
    emit categoriesChanged();
    // A chip is a choice, not typing: what it finds may act by itself.
    m_keys->setWhole();
    filterProducts(" category Changed");
}

QCoro::Task<void> ProductListWidgetState::filterProducts(std::string reason) {
    Log::line("🔎 Filtering products (" + reason + "): " + m_searchText);
    auto answer = begin(lowerCased(m_searchText));
    if (WeightCode::parse(answer->text))
        co_await searchCode(answer);
    else
        searchText(answer); // settled when the scheduler answers
}

QCoro::Task<void> ProductListWidgetState::searchCode(std::shared_ptr<Answer> answer, bool entered) {
    QPointer<ProductListWidgetState> self(this);
    const std::shared_ptr<void> underWay = entered ? m_session.addUnderWay() : nullptr;
    const WeightCode code = *WeightCode::parse(answer->text);
    try {
        auto variations =
            co_await m_reads->getVariations(std::nullopt, std::to_string(code.itemCode), std::nullopt);
        if (!self)
            co_return;
        // Enter's branch does not ask isLatest(): keys typed during the read raise m_serial, and
        // the weighed item would be lost. The other branch comes from keystrokes or a chip, where
        // a newer search makes this one outdated.
        if (entered) {
            if (variations.empty()) {
                Log::line(code.noMatchLine());
                if (answer->namedUnlessFound)
                    m_gate->name(answer->typed);
            } else {
                answer->added = true;
                addEntered(ProductAdd::fromWeightCode(variations.front().variationId, code, weightScale()),
                           answer->typed);
            }
        } else if (isLatest(*answer)) {
            if (variations.empty()) {
                Log::line(code.noMatchLine());
            } else {
                const long long variationId = variations.front().variationId;
                // The held action can run later than the test above, so it asks isLatest() once
                // more. It clears the box before loading, as the first products belong to an empty
                // search text.
                m_keys->when(Until::textEnded, [this, answer, variationId, code]() {
                    if (!isLatest(*answer))
                        return;
                    answer->added = true;
                    addVariation(ProductAdd::fromWeightCode(variationId, code, weightScale()));
                    replaceSearchText({});
                    loadProducts();
                });
            }
        }
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error filtering products: ") + e.what());
    }
    // The code's keys searched as text first; a search they left running
    // would keep the grid hidden.
    if (self)
        finish(*answer);
}

void ProductListWidgetState::searchText(std::shared_ptr<Answer> answer) {
    setLoading(true);
    QPointer<ProductListWidgetState> self(this);
    m_searches->search(answer->text, [self, answer](SearchScheduler::Answer found) {
        if (self)
            self->searched(answer, std::move(found));
    });
}

QCoro::Task<void> ProductListWidgetState::searched(std::shared_ptr<Answer> answer,
                                                   SearchScheduler::Answer found) {
    QPointer<ProductListWidgetState> self(this);
    try {
        if (found.outcome == SearchScheduler::Outcome::failed)
            throw std::runtime_error(found.error);
        std::vector<ProductModel> products = std::move(found.products);
        // A dropped answer is not one that found nothing: nothing acts on it.
        if (found.outcome == SearchScheduler::Outcome::found && isLatest(*answer)) {
            // Kept on the answer as well as shown, because enterAnswered() takes the highlighted
            // product's SKU from here.
            answer->products = products;
            if (products.size() == 1) {
                auto variations =
                    co_await m_reads->getVariations(products.front().id, std::nullopt, std::nullopt);
                if (!self)
                    co_return;
                // A key may have started a newer search during the variation read, hence the
                // second isLatest(). A product without variations is shown but not added.
                if (isLatest(*answer) && !variations.empty()) {
                    const long long variationId = variations.front().variationId;
                    show(std::move(products));
                    m_keys->when(Until::textEnded, [this, answer, variationId]() {
                        if (!isLatest(*answer))
                            return;
                        Log::line("✅ Single match, auto-selecting variation " + std::to_string(variationId) +
                                  " using weightScale: " + weightScale());
                        answer->added = true;
                        addVariation(ProductAdd::fromSingleHit(variationId));
                        replaceSearchText({});
                        loadProducts();
                    });
                } else if (isLatest(*answer)) {
                    show(std::move(products));
                }
            } else if (products.empty()) {
                // Digits only: "007" looks up the sub-SKU 7.
                const bool digits =
                    !answer->text.empty() && std::all_of(answer->text.begin(), answer->text.end(),
                                                         [](unsigned char c) { return std::isdigit(c); });
                const std::optional<long long> number =
                    digits ? ReadRules::wholeNumber(answer->text) : std::nullopt;
                bool shown = false;
                if (number) {
                    // A product found by its sub-SKU is shown, not added here: "0042" becomes 42,
                    // the variation with that sub-SKU gives its product id, and that product is
                    // listed. It is also put in answer->products, so a waiting Enter can go on
                    // with it.
                    auto bySubSku =
                        co_await m_reads->getVariations(std::nullopt, std::to_string(*number), std::nullopt);
                    if (!self)
                        co_return;
                    if (isLatest(*answer) && !bySubSku.empty()) {
                        auto product = co_await m_reads->getProducts(1, bySubSku.front().productId);
                        if (!self)
                            co_return;
                        if (isLatest(*answer) && !product.empty()) {
                            answer->products = product;
                            show(std::move(product));
                            shown = true;
                        }
                    }
                }
                if (isLatest(*answer) && !shown) {
                    show({});
                    m_keys->when(Until::keysRest, [this, answer]() {
                        if (isLatest(*answer))
                            m_gate->offer();
                    });
                }
            } else {
                show(std::move(products));
            }
        }
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error filtering products: ") + e.what());
    }
    if (self)
        finish(*answer);
}

std::function<void(long long variationId)> ProductListWidgetState::tapAdd() {
    QPointer<ProductListWidgetState> self(this);
    return [self](long long variationId) {
        if (self)
            self->addVariation(ProductAdd{variationId, {}, {}, false});
    };
}

QCoro::Task<void> ProductListWidgetState::addVariation(ProductAdd add) {
    QPointer<ProductListWidgetState> self(this);
    // The call runs at once up to its first wait, so this token is taken before enterExact() or
    // searchCode() lets go of its own, and the sale sees no gap between look-up and add. It is
    // released when the coroutine ends, on the early returns too.
    const std::shared_ptr<void> underWay = m_session.addUnderWay();
    try {
        // One read gives the price and all the new line shows.
        auto entry =
            co_await m_reads->getVariationEntry(add.variationId, CartLineWidgetState::unitsShownNow());
        if (!self || !entry)
            co_return;
        const auto price = ProductAdd::linePrice(add.price, entry->variation.spIncTax);
        if (!price)
            co_return;
        add.price = price;
        m_session.add(add, std::move(entry));
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error adding product: ") + e.what());
    }
}

void ProductListWidgetState::submitSearch(int highlighted, bool searchOnEnterOnly) {
    m_gate->enterPressed();
    if (searchOnEnterOnly)
        Log::line("⏎ Search submitted: " + m_searchText);
    if (enterWeightCode(m_searchText, false))
        return;
    if (isBlank(m_searchText)) {
        enterAsTyped(highlighted, searchOnEnterOnly);
        return;
    }
    // An Enter on the text whose look-up (a code's end, an Enter before)
    // has not answered yet: that look-up acts for it, however slow the
    // reads, so the code is not added twice.
    if (m_entering == m_searchText)
        return;
    // Until the look-up answers the text is not ended: what the
    // keystrokes' answers hold (a single hit's add among them) waits for it,
    // so the text is never added twice.
    m_keys->hold();
    const std::shared_ptr<Entered> entered = m_gate->enter(m_searchText);
    // Set before the call, because enterExact() starts at once and clears it when the look-up
    // answers. Set afterwards, it could stay behind and swallow the next Enter on this text.
    m_entering = m_searchText;
    enterExact(m_searchText, highlighted, searchOnEnterOnly, OnNoMatch::enterAsTyped, entered);
}

void ProductListWidgetState::ringUp(std::string code) {
    code = trimmed(code);
    if (code.empty())
        return;
    // The code goes into the box first, since enterExact() and addEntered() clear the box only
    // while it still holds the code they were given.
    replaceSearchText(code);
    if (!enterWeightCode(code, true))
        enterExact(code, 0, false, OnNoMatch::name);
}

bool ProductListWidgetState::enterWeightCode(const std::string& typed, bool namedUnlessFound) {
    if (!WeightCode::parse(lowerCased(typed)))
        return false;
    // Overtakes the keystrokes' answers (and the add they hold) with a
    // look-up whose add the next scan cannot drop.
    auto answer = begin(lowerCased(typed));
    // Kept as typed because addEntered() compares it with m_searchText; the lower-cased text would
    // not equal a box holding capitals, and the box would stay filled.
    answer->typed = typed;
    answer->namedUnlessFound = namedUnlessFound;
    m_keys->setWhole();
    searchCode(answer, true);
    return true;
}

QCoro::Task<void> ProductListWidgetState::enterExact(std::string typed, int highlighted,
                                                     bool searchOnEnterOnly, OnNoMatch onNoMatch,
                                                     std::shared_ptr<Entered> entered) {
    QPointer<ProductListWidgetState> self(this);
    // What it finds is added before a checkout pressed meanwhile starts.
    const std::shared_ptr<void> underWay = m_session.addUnderWay();
    // The look-up, and the reads of what it adds, run before any search
    // that keys start meanwhile.
    m_searches->lookupStarted();
    const std::optional<long long> categoryId = chosenCategoryId();
    std::optional<long long> variationId;
    std::string code = trimmed(typed);
    try {
        const CodeMatch match = co_await m_reads->findByCode(categoryId, std::move(code));
        if (!self)
            co_return;
        // One product by SKU wins over variations by sub-SKU. Two products with the SKU add
        // nothing, nor does one without variations. Sub-SKUs count only when no product has the
        // SKU, and then only if exactly one variation matches.
        if (match.productIds.size() == 1) {
            const auto variations =
                co_await m_reads->getVariations(match.productIds.front(), std::nullopt, std::nullopt);
            if (!self)
                co_return;
            if (!variations.empty())
                variationId = variations.front().variationId;
        } else if (match.productIds.empty() && match.variationIds.size() == 1) {
            variationId = match.variationIds.front();
        }
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error filtering products: ") + e.what());
    }
    if (!self)
        co_return;
    // An Enter on another text may have set m_entering anew during the reads; that mark is left
    // for its own look-up to clear.
    if (m_entering == typed)
        m_entering.reset();
    if (variationId) {
        Log::line("✅ Single match, auto-selecting variation " + std::to_string(*variationId) +
                  " using weightScale: " + weightScale());
        if (m_searchText == typed) {
            // The keystrokes' answers for this text, and the add they hold, give way.
            begin(lowerCased(typed))->added = true;
        }
        addEntered(ProductAdd::fromSingleHit(*variationId), typed);
        // Comes after addEntered(), whose call has already asked for the variation, so that a
        // waiting search falls in behind that read. The path without a match has its own call,
        // which keeps lookupStarted() paired on both.
        m_searches->lookupEnded();
        co_return;
    }
    m_searches->lookupEnded();
    if (entered)
        m_gate->notFound(*entered);
    if (onNoMatch == OnNoMatch::name) {
        m_gate->name(typed);
        if (m_searchText == typed)
            replaceSearchText({});
        co_return;
    }
    // The next scan has begun: this Enter is over, its text already replaced.
    if (m_searchText != typed)
        co_return;
    if (onNoMatch == OnNoMatch::search)
        filterProducts("search changed");
    else
        enterAsTyped(highlighted, searchOnEnterOnly);
}

void ProductListWidgetState::addEntered(const ProductAdd& add, const std::string& typed) {
    addVariation(add);
    if (m_searchText != typed)
        return; // the box holds the next scan's keys: they stay, and so does their list
    replaceSearchText({});
    loadProducts();
}

void ProductListWidgetState::enterAsTyped(int highlighted, bool searchOnEnterOnly) {
    if (searchOnEnterOnly) {
        // Ended before the search starts, because begin() drops the actions still held for the
        // text and textEnded() is what runs them.
        m_keys->textEnded();
        filterProducts("search changed");
        return;
    }
    // Taken before the held action runs: an add it makes starts a reload.
    const std::shared_ptr<Answer> answer = m_latest;
    // The answer must be for the text as it stands: if the latest one is for "mil" and the box
    // holds "milk", Enter ends the text and does nothing more.
    const bool forThisText = answer && answer->text == lowerCased(m_searchText);
    m_keys->textEnded();
    if (!forThisText)
        return;
    // No coroutine waits for the answer: the answer's own end takes the
    // Enter up, so nothing is left to resume once the screen is gone.
    answer->enterHighlighted = highlighted;
    // If the held action has just added something or started a reload, enterAnswered() sees it by
    // added or isLatest() and does nothing.
    if (answer->settled)
        enterAnswered(*answer);
}
