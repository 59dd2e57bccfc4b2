#pragma once

#include "controller/checkout_catalogue.h"
#include "controller/posts_in_flight.h"
#include "controller/prints_in_flight.h"
#include "controller/sale_poster.h"
#include "controller/sale_posting.h"
#include "controller/sale_records.h"
#include "controller/sync_marks.h"
#include "helpers/json.h"
#include "printing/print_report.h"
#include "printing/ticket_printer.h"
#include "shell/shell_events.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Settings;

// What a checkout talks to. Each must outlive the run and the post it may
// leave running.
struct CheckoutPorts {
    SaleRecords& store;
    CheckoutCatalogue& catalogue;
    TicketPrinter& printer;
    SalePoster& poster;
    SyncMarks& marks;
    ShellEvents& shell;
    Settings* settings = nullptr;   // the settings store of the process when null
    PostsInFlight* posts = nullptr; // the process's running posts when null
};

// One finished checkout, from the checkout map to the next sale: build the
// sell payload, store the sale, print it, post it (the post marks it as the
// answer says: SalePosting), open the next sale; then tell the cashier, in
// one message, what did not go as it should. A sale that was stored is
// never lost by a later step.
class CheckoutRun {
public:
    explicit CheckoutRun(CheckoutPorts ports);

    // The whole run; never throws.
    QCoro::Task<void> run(Json checkout);

    // A run on the stores, the saved printers, the back office and the
    // installed shell.
    static QCoro::Task<void> standard(Json checkout);

    // In the checkout map of a stored sale: true when the cashier said to
    // send it although its last send got no answer.
    static constexpr const char* sendAnywayKey = "sendAnyway";

private:
    struct Built {
        Json sale;
        std::vector<std::string> leftOut;
    };
    struct Stored {
        SaleRef sale;
        bool modified = false;
        Json previousQuantities = Json::object();
        std::optional<long long> onlineId;
        bool sendAnyway = false;
    };

    QCoro::Task<void> steps(Json checkout);
    QCoro::Task<Built> buildPayload(const Json& checkout);
    QCoro::Task<std::optional<Stored>> store(const Json& checkout, const Json& sale);
    // `running` is told which ticket goes out.
    QCoro::Task<std::optional<PrintReport>> print(const Json& checkout, const Json& payload,
                                                  const Stored& stored, PrintsInFlight::Running& running);
    // Waits for the post of a delivery sale at most the checkout's post
    // wait; a background post for other types. The text for the cashier, if any.
    QCoro::Task<std::string> post(const Json& payload, const Stored& stored, bool waitForIt);

    CheckoutPorts m_ports;
    std::vector<std::string> m_notes;
    bool m_failed = false;
    bool m_printFailed = false;
};
