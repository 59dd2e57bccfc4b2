#pragma once

#include "model/sell_model.h"
#include "state/kitchen_display/calls/order_card_calls.h"
#include "state/kitchen_display/calls/waiter_notification_sender.h"
#include "state/kitchen_display/card_texts/product_status.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One held sale on the kitchen display: the preparing state of each line,
// the names the header and rows show, and the changes the kitchen makes,
// each stored and reported to the waiter terminal.
class OrderCardState : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        std::shared_ptr<OrderCardCalls> calls = OrderCardCalls::controllers();
        // No factory: nothing is sent (a console line says so).
        WaiterSenderFactory senders;
    };

    // One shown line of the order.
    struct Row {
        std::string name;
        double quantity = 0;
        std::string kitchenStatus;
        long long productSellId = 0;
        long long productId = 0;
    };

    // Reads the line states from the order and starts loading the names of
    // the tables and types of service, and the rows.
    OrderCardState(SellModel order, std::function<void()> onComplete, Collaborators with,
                   QObject* parent = nullptr);

    const SellModel& order() const { return m_order; }
    // A refresh found the same sale at this card's place: the card shows the
    // new record, keeping the states it holds (a new line starts waiting).
    void setOrder(SellModel order);

    ProductStatus statusOf(long long lineId) const;
    bool _allItemsCompleted() const;
    bool isCompleting() const { return m_isCompleting; }
    bool isShrunk() const { return m_shrunk; }
    std::optional<std::string> serviceName(long long id) const;
    std::optional<std::string> tableName(long long id) const;
    // The shown rows; none while they load.
    const std::optional<std::vector<Row>>& rows() const { return m_rows; }

    // Stores the line's new state and, when a waiter terminal is set,
    // reports it there. Errors end on the message bar.
    QCoro::Task<void> _updateStatus(long long lineId, ProductStatus status);
    // Completes every line not yet complete, one after another; then calls
    // onComplete. Ignored while a completion runs.
    QCoro::Task<void> _completeAllItems();

signals:
    void statusesChanged();
    void namesChanged();
    // The rows started loading (rowsChanged follows).
    void rowsLoading();
    void rowsChanged();
    void completingChanged(bool completing);
    // Every line is complete and its notification went: play the shrink once.
    void shrinkRequested();

private:
    struct Names {
        std::string product;
        std::string variation;
    };
    static QCoro::Task<void> fetchServiceNames(QPointer<OrderCardState> self,
                                               std::shared_ptr<OrderCardCalls> calls);
    static QCoro::Task<void> fetchTableNames(QPointer<OrderCardState> self,
                                             std::shared_ptr<OrderCardCalls> calls);
    static QCoro::Task<void> loadRows(QPointer<OrderCardState> self, std::shared_ptr<OrderCardCalls> calls,
                                      SellModel order);
    static std::vector<Row> rowsOf(const SellModel& order, const CardCatalogue& catalogue);
    static QCoro::Task<Names> lineNames(std::shared_ptr<OrderCardCalls> calls, ProductSellModel line);
    static QCoro::Task<void> notify(WaiterSenderFactory senders, std::string title, std::string message);
    static QCoro::Task<void> updateStatus(QPointer<OrderCardState> self, long long lineId,
                                          ProductStatus status);
    static QCoro::Task<void> completeAll(QPointer<OrderCardState> self);

    void reloadRows();
    void apply(long long lineId, ProductStatus status);
    // The notification's service and table parts as the card knows them now.
    std::string serviceForMessage() const;
    std::optional<std::string> tableForMessage() const;

    SellModel m_order;
    std::function<void()> m_onComplete;
    Collaborators m_with;
    std::map<long long, ProductStatus> m_productStatuses;
    std::map<long long, std::string> m_serviceNames;
    std::map<long long, std::string> m_tableNames;
    std::optional<std::vector<Row>> m_rows;
    bool m_rowsLoading = false;
    bool m_reloadPending = false;
    bool m_isCompleting = false;
    bool m_shrunk = false;
};
