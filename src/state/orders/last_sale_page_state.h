#pragma once

#include "state/orders/order_list_state.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

// The last sales: finished sales the server accepted, searched by invoice
// number, with edit, delete, view, reprint and bill modify per row.
class LastSalePageState : public OrderListState {
    Q_OBJECT
public:
    explicit LastSalePageState(PaymentOpener opener = {}, QObject* parent = nullptr, TicketPrinter* printer = nullptr);

    // The load, and the search over the still empty list, as the screen opens.
    void open();
    QCoro::Task<void> _fetchSells();
    // Case-insensitive, anywhere in the invoice number, over every loaded sale.
    void _filterOrders(const std::string& search);

    const std::vector<SellModel>& loadedSales() const { return m_loaded; }
    const std::vector<SellModel>& shownSales() const { return m_shown; }
    // The table's rows: the first 10 shown sales.
    std::vector<SellModel> rows() const;

    enum class StatusColour { green, orange, red };
    static StatusColour statusColour(const std::string& status);
    // Bill modify is offered for the types of service 1 to 3.
    static bool offersBillModify(const SellModel& sell);

    QCoro::Task<void> reprint(SellModel sell);
    // The delete behind the password, with the " Delete Invoice " ticket.
    QCoro::Task<bool> deleteSale(SellModel sell);

    static constexpr const char* reprintTitle = " Reprint ";
    static constexpr const char* deleteTitle = " Delete Invoice ";
    static constexpr int rowsShown = 10;

signals:
    void salesChanged();

protected:
    void reloadAfterDelete() override;

private:
    static QCoro::Task<void> fetchSells(QPointer<LastSalePageState> self);

    std::vector<SellModel> m_loaded;
    std::vector<SellModel> m_shown;
};
