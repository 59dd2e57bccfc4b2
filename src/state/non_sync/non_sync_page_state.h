#pragma once

#include "helpers/json.h"
#include "model/sell_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

// The unsynchronised sales: lists them, sends them to the back office again,
// one or all, and marks each accepted one synchronised in the chosen store.
class NonSyncPageState : public QObject {
    Q_OBJECT
public:
    // Shows the order view of a stored sale, by its local id (the screen
    // opens its sheet).
    using OrderDetails = std::function<void(long long)>;

    explicit NonSyncPageState(OrderDetails showOrderDetails = {}, QObject* parent = nullptr);

    // Loads the unsynchronised sales (and ends the loading state).
    QCoro::Task<void> _fetchSells();
    // Sends one sale again, then reloads the list. Ignored while a sync runs.
    QCoro::Task<void> syncOne(long long sellId);
    // Sends every listed sale, newest first, then reloads. Ignored while a
    // sync runs.
    QCoro::Task<void> _syncAllOrders();
    // Reads the sale again and replaces this screen with the sales screen
    // opened with its order edit map (payments included).
    QCoro::Task<void> openEdit(long long sellId);
    void _showOrderDetails(long long sellId) const;

    const std::vector<SellModel>& sells() const { return m_sells; }
    bool isLoading() const { return m_isLoading; }
    bool isSyncing() const { return m_isSyncing; }
    const std::string& errorMessage() const { return m_errorMessage; }

    // The sell payload sent for a stored sale.
    static Json syncPayload(const SellModel& sell);
    // The server took the sale: "success" is the number 1.
    static bool isSynced(const Json& answer);
    // "$12.50".
    static std::string totalText(double total);
    // The sale's online id, or "New Sell".
    static std::string onlineIdText(const SellModel& sell);

signals:
    void changed();

private:
    static QCoro::Task<void> fetch(QPointer<NonSyncPageState> self);
    static QCoro::Task<void> syncOrder(SellModel listed);
    static QCoro::Task<void> openEditRun(QPointer<NonSyncPageState> self, long long sellId);
    static QCoro::Task<void> syncRun(QPointer<NonSyncPageState> self, std::vector<SellModel> sells);
    void setLoading(bool loading);

    OrderDetails m_showOrderDetails;
    std::vector<SellModel> m_sells;
    bool m_isLoading = true;
    bool m_isSyncing = false;
    std::string m_errorMessage;
};
