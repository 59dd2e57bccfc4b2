#pragma once

#include "state/orders/order_list_state.h"

#include <QCoro/QCoroTask>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The running orders: the held sales as cards, with the names their cards
// show, and what a card's buttons and its shipping sheet do.
class RunningOrdersPageState : public OrderListState {
    Q_OBJECT
public:
    explicit RunningOrdersPageState(PaymentOpener opener = {}, QObject* parent = nullptr, TicketPrinter* printer = nullptr);

    // The four loads, none awaited: held sales, then the three name maps.
    void open();
    QCoro::Task<void> _fetchSells();
    QCoro::Task<void> _fetchServiceNames();
    QCoro::Task<void> _fetchWaiterNames();
    QCoro::Task<void> _fetchTableNames();

    const std::vector<SellModel>& sells() const { return m_sells; }
    const std::map<long long, std::string>& serviceNames() const { return m_services; }
    // In the order the waiters were read.
    const std::vector<std::pair<long long, std::string>>& waiterNames() const { return m_waiters; }
    const std::map<long long, std::string>& tableNames() const { return m_tables; }
    // How many of the three name loads have ended (failed ones too).
    int namesRead() const { return m_namesRead; }

    // A card's texts.
    std::string serviceLine(const SellModel& sell) const;
    // Table and waiter for table service, delivery status for delivery, else none.
    std::vector<std::string> detailLines(const SellModel& sell) const;
    std::optional<std::string> waiterName(long long id) const;

    // "HH:MM:SS" since the sale (hours may run past two digits); "00:00:00"
    // when the text cannot be read.
    static std::string calculateTimeDifference(const std::string& createdAt);
    enum class BadgeColour { green, orange, red };
    static BadgeColour badgeColour(const std::string& shown);

    static const std::vector<std::string>& shippingStatuses();
    // The sheet's choices at opening.
    static std::optional<std::string> preselectedStatus(const SellModel& sell);
    std::optional<long long> preselectedStaff(const SellModel& sell) const;

    // The sheet's Submit: true when the server and the store took it (the
    // held sales are then read again); else "Failed to update shipping status.".
    QCoro::Task<bool> submitShipping(SellModel sell, std::optional<std::string> status,
                                     std::optional<long long> staffId);

    // The delete behind the password, with the "Delete Invoice (RO)" ticket.
    QCoro::Task<bool> deleteSale(SellModel sell);

    static constexpr const char* reprintTitle = " Reprint ";
    static constexpr const char* customerCopyTitle = "Customer Copy";
    static constexpr const char* deleteTitle = "Delete Invoice (RO)";

signals:
    // The held sales changed: the cards are built again.
    void sellsChanged();
    // A name map changed: the cards' texts are written again.
    void namesChanged();

protected:
    void reloadAfterDelete() override;

private:
    static QCoro::Task<void> fetchSells(QPointer<RunningOrdersPageState> self);
    static QCoro::Task<void> fetchServices(QPointer<RunningOrdersPageState> self);
    static QCoro::Task<void> fetchWaiters(QPointer<RunningOrdersPageState> self);
    static QCoro::Task<void> fetchTables(QPointer<RunningOrdersPageState> self);
    static QCoro::Task<bool> submitRun(QPointer<RunningOrdersPageState> self, SellModel sell,
                                       std::optional<std::string> status, std::optional<long long> staffId);

    std::vector<SellModel> m_sells;
    std::map<long long, std::string> m_services;
    std::vector<std::pair<long long, std::string>> m_waiters;
    std::map<long long, std::string> m_tables;
    int m_namesRead = 0;
};
