#pragma once

#include "controller/sell_controller.h"
#include "helpers/json.h"
#include "printing/ticket_printer.h"
#include "recording_shell_events.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

class MSSQLConnection;
class CheckoutCatalogue;
class SalePoster;
class SyncMarks;

// The seams a finished checkout goes through, recorded: the printer's five
// arguments, and (as the installed shell events) the screens it opened and
// the messages it showed. Pass it as the printer of a state that prints.
class SaleSeams : public RecordingShellEvents, public TicketPrinter {
public:
    struct Print {
        Json payload;
        bool customer = false;
        bool modified = false;
        Json previousQuantities;
        std::string title;
        DrawerPulse pulse = DrawerPulse::open;
    };

    SaleSeams();
    ~SaleSeams() override;

    // When set, the printer throws this text after recording the call.
    std::string printerError;
    // What the printer answers when it does not throw.
    PrintReport printReport;

    // The ports a checkout on these seams uses; each may be replaced (a
    // failing store, a poster that loses answers). By default the chosen
    // store, the store catalogue, the back office and the marks file of the
    // support folder, with this printer and these shell events.
    SaleRecords* store;
    CheckoutCatalogue* catalogue;
    SalePoster* poster;
    SyncMarks* marks;

    // A whole checkout on the ports above.
    QCoro::Task<void> checkout(Json map);

    QCoro::Task<PrintReport> print(Json payload, bool customer, bool modified, Json previousQuantities,
                                   std::string title, DrawerPulse pulse = DrawerPulse::open) override;

    const std::vector<Print>& prints() const { return m_prints; }

private:
    std::vector<Print> m_prints;
    SellController m_records;
};

// A small catalogue in the local store at location 1 (selected): products
// 1 to `count`, each with one variation (id 100 + n, price 10 + n), those in
// `withWarranty` under warranty 1 ("6 Months"); cash (account 5), card
// (account 6) and custom_pay_2 (account 7) as the location's methods.
void seedSaleCatalogue(int count, const std::vector<int>& withWarranty);
// The same catalogue in a SQL Server store.
void seedSaleCatalogue(MSSQLConnection& connection, int count, const std::vector<int>& withWarranty);

// A waiter and a table in the chosen store, as the order screens name them.
void seedWaiter(long long id, const std::string& firstName);
void seedTable(long long id, const std::string& name);

// A variable product at location 1 in the local store, with one variation
// per (template name, variation name, price), ids `firstVariationId` onwards.
struct SeededVariation {
    std::string templateName;
    std::string name;
    double price = 0;
};
void seedVariableProduct(long long id, const std::string& name, long long firstVariationId,
                         const std::vector<SeededVariation>& variations);
