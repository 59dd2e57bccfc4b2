#pragma once

#include "model/contact_model.h"
#include "model/product_model.h"
#include "model/sell_model.h"
#include "model/table_model.h"
#include "model/variation_model.h"
#include "model/waiter_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

// One stored sale, read-only, as the store holds it now: the sale, then its
// customer, waiter and table, and the lines with their product.
class ViewOrderState : public QObject {
    Q_OBJECT
public:
    struct LineRow {
        ProductModel product;
        VariationModel variation;
        double unitPriceIncTax = 0;
        double quantity = 1;
    };
    enum class Phase { loading, missing, shown };
    enum class LinesPhase { loading, failed, empty, shown };

    explicit ViewOrderState(long long id, QObject* parent = nullptr);

    // Starts the sale's read once.
    void open();

    long long id() const { return m_id; }
    Phase phase() const { return m_phase; }
    const std::optional<SellModel>& sale() const { return m_sale; }
    const std::optional<Contact>& customer() const { return m_customer; }
    bool customerRead() const { return m_customerDone; }
    // Both known once the waiter and the table reads have ended.
    bool staffRead() const { return m_waiterDone && m_tableDone; }
    const std::optional<WaiterModel>& waiter() const { return m_waiter; }
    const std::optional<TableModel>& table() const { return m_table; }
    LinesPhase linesPhase() const { return m_linesPhase; }
    const std::vector<LineRow>& lines() const { return m_lines; }

    // The texts the view shows.
    std::string title() const;
    std::string missingText() const;
    // The five figures, label and value.
    std::vector<std::pair<std::string, std::string>> figures() const;
    std::string customerName() const;
    std::string customerPhone() const;
    std::string waiterColumn() const; // empty: the column is left out
    std::string tableColumn() const;  // empty: the column is left out
    static std::vector<std::string> lineTexts(const LineRow& row);

    // The lines whose variation (among the product's) and product are found.
    static QCoro::Task<std::vector<LineRow>> _fetchVariationsAndProducts(std::vector<ProductSellModel> lines);

signals:
    void saleChanged();
    void customerChanged();
    void staffChanged();
    void linesChanged();

private:
    static QCoro::Task<void> fetchSell(QPointer<ViewOrderState> self, long long id);
    static QCoro::Task<void> fetchCustomer(QPointer<ViewOrderState> self, long long contactId);
    static QCoro::Task<void> fetchWaiter(QPointer<ViewOrderState> self, long long waiterId);
    static QCoro::Task<void> fetchTable(QPointer<ViewOrderState> self, long long tableId);
    static QCoro::Task<void> fetchLines(QPointer<ViewOrderState> self, int serial,
                                        std::vector<ProductSellModel> lines);
    // The lines are read when the sale arrives and again when its customer
    // read ends; a newer read's answer wins.
    void readLines();

    long long m_id;
    Phase m_phase = Phase::loading;
    std::optional<SellModel> m_sale;
    std::optional<Contact> m_customer;
    std::optional<WaiterModel> m_waiter;
    std::optional<TableModel> m_table;
    bool m_customerDone = false;
    bool m_waiterDone = false;
    bool m_tableDone = false;
    LinesPhase m_linesPhase = LinesPhase::loading;
    std::vector<LineRow> m_lines;
    int m_linesSerial = 0;
    bool m_opened = false;
};
