#pragma once

#include "model/combo_variation_model.h"
#include "model/product_location_model.h"
#include "model/product_model.h"
#include "model/variation_model.h"
#include "shell/screen_outcome.h"
#include "state/load_backend_widget/cards/card_list_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ProductController;

// The product tab's state: the stored catalogue (products up to the page
// size, variations, product locations, combo components), the loading flag
// with the counts of the last load from the back office, and the kitchen-id
// edits. Runs own the shared controller and reach the state through a guard:
// once the tab is gone, store writes run to their end and the rest is dropped.
class ProductApiWidgetState : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSizes[] = {25, 50, 100, 200};
    // What a load that stopped at a record already in the local store says.
    static constexpr const char* alreadyStoredText =
        "Some of these records are already stored: press Delete All first to load them again.";

    // What a load says of a product answer without a product list, with the
    // answer's own text when it has one.
    static std::string unlistedText(const std::string& answerText);

    explicit ProductApiWidgetState(QObject* parent = nullptr);

    bool isLoading() const { return m_loading; }
    long long totalCount() const { return m_total; }
    long long storedCount() const { return m_stored; }
    int pageSize() const { return m_pageSize; }
    // The listed products: the first page of those stored.
    const std::vector<ProductModel>& products() const { return m_products; }
    // What the tab says while a product load is marked as cut short (ended
    // part-way, here or in an earlier run), with what to do on the store in
    // use; empty otherwise.
    std::string cutLoadNotice() const;
    // How many products are stored, whatever the page size.
    long long productCount() const { return m_productCount; }
    // The other three lists as cards.
    CardListModel* variations() { return &m_variations; }
    CardListModel* locations() { return &m_locations; }
    CardListModel* comboVariations() { return &m_combos; }

    // What a fresh tab starts without waiting: the reading of the lists.
    void start();
    // Reads the four lists; a failure keeps them and is logged.
    QCoro::Task<void> loadAllData();
    // A page size of the drop-down; reads the lists again.
    void setPageSize(int size);
    // "Load From Online": fetches the catalogue, stores it record by record
    // (the count rising with each answer), then reads the lists again. A
    // failed fetch or store comes back as an error message, an answer
    // without a product list as unlistedText; a record whose id the local
    // store already holds, as alreadyStoredText. SQL Server answers refusals
    // as error maps and the load goes on past them; a load after which the
    // store lacks fetched records says how many, once. A load that writes
    // records is marked as cut short until one leaves the store holding them
    // all (ProductLoadMark, ProductLoadTally).
    QCoro::Task<ScreenOutcome> loadFromOnline();
    // "Delete All": the four catalogue tables, each failure logged and passed.
    QCoro::Task<void> deleteAll();

    // The kitchen-id field of a listed product changed to `text`: plain
    // digits within 64 bits that differ from what the field last sent (at
    // first the listed kitchen id) are written, in keystroke order.
    void editKitchenId(long long productId, const QString& text);

signals:
    void loadingChanged(bool loading);
    void countsChanged();
    void listsChanged();
    // A load ended: the cut-load notice may have come or gone.
    void cutLoadChanged();

private:
    struct Lists {
        std::vector<ProductModel> products;
        long long productCount = 0;
        std::vector<Card> variations, locations, combos;
    };
    // Writes kitchen ids one after another; outlives the tab until done.
    struct KitchenIdWriter {
        std::shared_ptr<ProductController> controller;
        std::deque<std::pair<long long, long long>> pending;
        bool running = false;
    };

    void setLoading(bool loading);
    void setCounts(long long total, long long stored);
    void applyLists(Lists lists);

    static QCoro::Task<void> read(QPointer<ProductApiWidgetState> self,
                                  std::shared_ptr<ProductController> controller, int pageSize);
    static QCoro::Task<ScreenOutcome> load(QPointer<ProductApiWidgetState> self,
                                           std::shared_ptr<ProductController> controller);
    static QCoro::Task<void> empty(QPointer<ProductApiWidgetState> self,
                                   std::shared_ptr<ProductController> controller);
    static QCoro::Task<void> drain(std::shared_ptr<KitchenIdWriter> writer);

    std::shared_ptr<ProductController> m_controller;
    std::shared_ptr<KitchenIdWriter> m_kitchenIds;
    // Per listed product, the kitchen id its field last sent or listed.
    std::map<long long, std::optional<long long>> m_lastKitchenId;
    std::vector<ProductModel> m_products;
    long long m_productCount = 0;
    CardListModel m_variations, m_locations, m_combos;
    bool m_loading = false;
    long long m_total = 0;
    long long m_stored = 0;
    int m_pageSize = 25;
};
