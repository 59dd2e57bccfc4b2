#include "controller/checkout_run.h"

#include "controller/cart_line.h"
#include "controller/prints_in_flight.h"
#include "controller/received_amounts.h"
#include "controller/sell_controller.h"
#include "controller/sell_payload_builder.h"
#include "controller/store_sync_marks.h"
#include "controller/store_ticket_lookups.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/timers.h"
#include "model/read_rules.h"
#include "model/sell_model.h"
#include "printing/event_gate.h"
#include "shell/route_names.h"

#include <QObject>

namespace {

std::string textOfJson(const Json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

bool isBlankSellId(const Json& checkout) {
    const Json value = ReadRules::valueOrNull(checkout, "sellId");
    return value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty());
}

// How a checkout waits for the post it started: the post opens the gate with
// 1 and leaves its outcome, the time limit opens it with 0. The time limit
// is dropped with the wait.
struct PostWait {
    EventGate gate;
    std::optional<PostOutcome> outcome;
    QObject timerContext;
};

// Owns copies of all it needs: it may run on long after the checkout ended.
// What the checkout no longer waits for, it tells the cashier itself.
QCoro::Task<void> postSale(SalePosting posting, SaleRef sale, Json payload, std::optional<long long> onlineId,
                           bool anyway, ShellEvents* shell, std::shared_ptr<PostWait> wait) {
    const PostOutcome outcome = co_await posting.post(sale, std::move(payload), onlineId, anyway);
    if (wait && !wait->gate.isOpen()) {
        wait->outcome = outcome;
        wait->gate.open(1);
        co_return;
    }
    const std::string text = outcome.text(sale.invoiceNo);
    if (!text.empty())
        shell->showMessage(text, MessageKind::error);
}

} // namespace

CheckoutRun::CheckoutRun(CheckoutPorts ports) : m_ports(ports) {
    if (!m_ports.settings)
        m_ports.settings = &Settings::instance();
    if (!m_ports.posts)
        m_ports.posts = &PostsInFlight::shared();
}

QCoro::Task<void> CheckoutRun::standard(Json checkout) {
    SellController records;
    CheckoutRun run(CheckoutPorts{records, CheckoutCatalogue::stores(), StoreTicketLookups::printer(),
                                  SalePoster::service(), StoreSyncMarks::shared(), ShellEvents::installed()});
    co_await run.run(std::move(checkout));
}

QCoro::Task<void> CheckoutRun::run(Json checkout) {
    try {
        co_await steps(std::move(checkout));
    } catch (const std::exception& e) {
        Log::line("❌ Sale processing stopped: " + JsonUtil::exceptionText(e));
        m_ports.shell.showMessage(std::string("The sale could not be completed: ") + e.what(),
                                  MessageKind::error);
    }
}

QCoro::Task<void> CheckoutRun::steps(Json checkout) {
    // Until its tickets are printed, closing the till waits for this sale.
    std::optional<PrintsInFlight::Running> printing(std::in_place, PrintsInFlight::shared(),
                                                    PrintsInFlight::Step::storingSale);
    Log::line("📌 Initial Payload: " + checkout.dump());
    if (isBlankSellId(checkout))
        checkout["sellId"] = nullptr;

    Built built = co_await buildPayload(checkout);
    Log::line("📌 Final Generated Payload: " + built.sale.dump());

    const std::optional<Stored> stored = co_await store(checkout, built.sale);
    if (!stored) {
        Log::line("❌ Failed to insert Sell, invoice number not updated.");
        m_ports.shell.showMessage(
            "The sale was not saved, so it was neither printed nor sent. Please try again.",
            MessageKind::error);
        co_return;
    }
    const std::string& invoiceNo = stored->sale.invoiceNo;
    if (!built.leftOut.empty()) {
        std::string names;
        for (const auto& name : built.leftOut)
            names += (names.empty() ? "" : ", ") + name;
        m_notes.push_back("Invoice " + invoiceNo + " was saved without: " + names + ".");
    }

    built.sale["invoice_no"] = invoiceNo;
    Json payload;
    payload["sells"] = built.sale;

    co_await print(checkout, payload, *stored, *printing);
    // The post below begins before anything else runs, so a close never
    // finds neither the printing nor the post to wait for.
    printing.reset();
    Log::line("📌 Updated Payload with New Invoice Number: " + payload.dump());

    const bool delivery = textOfJson(ReadRules::valueOrNull(built.sale, "types_of_service_id")) == "1";
    const std::string posted = co_await post(payload, *stored, delivery);
    if (!posted.empty())
        m_notes.push_back(posted);

    m_ports.shell.replaceWith(Route{RouteNames::homeScreen, nullptr});
    // Once the next sale is on screen, so the message is not lost with the
    // screen it was shown on.
    if (!m_notes.empty()) {
        std::string text;
        for (const std::string& note : m_notes)
            text += (text.empty() ? "" : " ") + note;
        // A ticket that did not come out has to be found and reprinted: its
        // message stays long enough to be read during the next sale.
        m_ports.shell.showMessage(text, m_failed ? MessageKind::error : MessageKind::information,
                                  m_printFailed ? Timers::durations().printFailureMessageMs : 0);
    }
}

QCoro::Task<CheckoutRun::Built> CheckoutRun::buildPayload(const Json& checkout) {
    const long long locationId = ReadRules::requireInt(checkout, "locationId");
    const Json lines = ReadRules::valueOrNull(checkout, "selectedVariations");
    const std::vector<PaymentMethod> methods = co_await m_ports.catalogue.paymentMethods(locationId);
    const SellPayloadBuilder::Payments payments = SellPayloadBuilder::payments(checkout, methods);

    Built built;
    Json products = Json::array();
    if (lines.is_array()) {
        for (const Json& raw : lines) {
            const CartLine line = CartLine::fromJson(raw);
            const std::vector<VariationModel> variations =
                co_await m_ports.catalogue.variations(line.variationId);
            if (variations.empty()) {
                Log::line("⚠️ No variation found for variationId: " + std::to_string(line.variationId));
                built.leftOut.push_back("variation " + std::to_string(line.variationId) + " (not found)");
                continue;
            }
            const VariationModel& variation = variations.front();
            const std::vector<ProductModel> found = co_await m_ports.catalogue.products(variation.productId);
            if (found.empty()) {
                Log::line("⚠️ No product found for ID: " + std::to_string(variation.productId));
                built.leftOut.push_back(variation.variationName + " (variation " +
                                        std::to_string(line.variationId) + ": its product " +
                                        std::to_string(variation.productId) + " is not on sale here)");
                continue;
            }
            const ProductModel& product = found.front();
            std::string warrantyDuration;
            if (product.warrantyId) {
                const std::vector<WarrantyModel> warranties =
                    co_await m_ports.catalogue.warranties(*product.warrantyId);
                if (warranties.empty())
                    Log::line("⚠️ No warranty found for ID: " + std::to_string(*product.warrantyId));
                else
                    warrantyDuration = warranties.front().durationDisplay;
            }
            Json entry = SellPayloadBuilder::lineEntry(line, variation, product, warrantyDuration);
            Log::line("📦 Final Product JSON: " + entry.dump());
            products.push_back(std::move(entry));
        }
    }
    built.sale = SellPayloadBuilder::saleMap(checkout, payments, std::move(products));
    co_return built;
}

QCoro::Task<std::optional<CheckoutRun::Stored>> CheckoutRun::store(const Json& checkout, const Json& sale) {
    const SellModel model = SellModel::fromJson(sale);
    Stored stored;
    if (ReadRules::valueOrNull(checkout, "sellId").is_null()) {
        // The reference takes the family as the store is chosen, so the
        // sale's marks go to the store that holds it even when the choice
        // changes meanwhile.
        stored.sale = SaleRef{};
        const std::optional<StoredSell> inserted = co_await m_ports.store.insertCompleteSell(model);
        if (!inserted)
            co_return std::nullopt;
        stored.sale.sellId = inserted->sellId;
        stored.sale.invoiceNo = inserted->invoiceNumber;
        try {
            // A new sale gets a new key, whatever an earlier sale of the same
            // id left behind (a store emptied by "Delete Sales"); a claim
            // another till made of it meanwhile keeps its own.
            co_await m_ports.marks.newSale(stored.sale);
        } catch (const std::exception& e) {
            Log::line("❌ No send key for invoice " + stored.sale.invoiceNo + ": " + e.what());
        }
        co_return stored;
    }

    const std::optional<long long> sellId =
        ReadRules::wholeNumberOf(ReadRules::valueOrNull(checkout, "sellId"));
    if (!sellId)
        throw JsonKindError("the sale being edited has no whole-number id: " + checkout["sellId"].dump());
    // A post of this sale still running (its own background post, a sync)
    // ends before the sale is rewritten, so its answer cannot mark the edit.
    // Named first: GCC 12 destroys a braced temporary in a co_await twice.
    const SaleRef editing{*sellId, {}};
    co_await m_ports.posts->whenIdle(editing);
    co_await m_ports.marks.beforeEdit(editing);
    stored.sale = SaleRef{*sellId, {}};
    const std::optional<Json> updated = co_await m_ports.store.updateSell(*sellId, model);
    if (!updated) {
        Log::line("❌ Sell update failed.");
        co_return std::nullopt;
    }
    stored.sale.invoiceNo = textOfJson(ReadRules::valueOrNull(*updated, "invoice_no"));
    const Json previous = ReadRules::valueOrNull(*updated, "existingVariation");
    if (previous.is_object())
        stored.previousQuantities = previous;
    stored.modified = true;
    // The cashier was asked before a sale whose answer is unknown was paid
    // again, and said yes: its post goes out with its one key.
    const Json anyway = ReadRules::valueOrNull(checkout, sendAnywayKey);
    stored.sendAnyway = anyway.is_boolean() && anyway.get<bool>();
    const std::optional<SellModel> current = co_await m_ports.store.findSell(*sellId);
    if (current)
        stored.onlineId = current->onlineSaleId;
    co_return stored;
}

QCoro::Task<std::optional<PrintReport>> CheckoutRun::print(const Json& checkout, const Json& payload,
                                                           const Stored& stored,
                                                           PrintsInFlight::Running& running) {
    Settings& settings = *m_ports.settings;
    const bool placeOrderCustomer = settings.getBool(SettingsKeys::placeOrderCustomer, false);
    const bool paidCustomer = settings.getBool(SettingsKeys::paidCustomer, false);
    const std::string isFrom = textOfJson(ReadRules::valueOrNull(checkout, "isFrom"));
    const Json printInvoice = ReadRules::valueOrNull(checkout, "print_invoice");
    std::optional<bool> customer;
    if (isFrom == "place orders")
        customer = placeOrderCustomer;
    else if (isFrom == "paid" && printInvoice.is_boolean() && printInvoice.get<bool>())
        customer = paidCustomer;
    if (!customer)
        co_return std::nullopt;

    const std::string& invoiceNo = stored.sale.invoiceNo;
    // A printer fault must not lose the sale: it is stored and can be
    // reprinted, so posting and the next sale go on.
    try {
        const std::string noTitle;
        // The receipt prints what was received; the posted body stays as built.
        // A close meanwhile tells the cashier which ticket it waits for.
        PrintsInFlight::Running* telling = &running;
        const TicketPrinter::TicketStarts starts = [telling](TicketPrinter::Ticket ticket) {
            telling->step(ticket == TicketPrinter::Ticket::receipt ? PrintsInFlight::Step::receipt
                                                                   : PrintsInFlight::Step::kitchenTickets);
        };
        PrintReport report = co_await m_ports.printer.printTelling(ReceivedAmounts::fill(payload), *customer,
                                                                   stored.modified, stored.previousQuantities,
                                                                   noTitle, DrawerPulse::open, starts);
        if (!report.allPrinted()) {
            m_failed = true;
            m_printFailed = true;
            m_notes.push_back(report.summary(invoiceNo) + ".");
        }
        co_return report;
    } catch (const std::exception& e) {
        Log::line("❌ Printing failed for invoice " + invoiceNo + ": " + JsonUtil::exceptionText(e));
        m_failed = true;
        m_printFailed = true;
        m_notes.push_back("Invoice " + invoiceNo + " could not be printed (" + e.what() +
                          "). The sale is saved and can be reprinted.");
    }
    co_return std::nullopt;
}

QCoro::Task<std::string> CheckoutRun::post(const Json& payload, const Stored& stored, bool waitForIt) {
    // Closing the till waits for this post's answer, within the request's
    // time limit.
    const SalePosting posting(m_ports.poster, m_ports.marks, m_ports.posts, true);
    const bool anyway = stored.sendAnyway;
    if (!waitForIt) {
        // Runs on by itself after the next sale opened.
        auto running =
            postSale(posting, stored.sale, payload, stored.onlineId, anyway, &m_ports.shell, nullptr);
        co_return std::string();
    }
    auto wait = std::make_shared<PostWait>();
    auto running = postSale(posting, stored.sale, payload, stored.onlineId, anyway, &m_ports.shell, wait);
    if (!wait->gate.isOpen()) {
        PostWait* waiting = wait.get();
        Timers::singleShot(Timers::durations().checkoutPostWaitMs, &wait->timerContext,
                           [waiting] { waiting->gate.open(0); });
    }
    if (co_await wait->gate == 1) {
        const std::string text = wait->outcome->text(stored.sale.invoiceNo);
        m_failed = m_failed || !text.empty();
        co_return text;
    }
    // The post goes on and marks the sale when its answer comes; until then
    // it counts as running, so no sync sends it again.
    Log::line("⏳ Invoice " + stored.sale.invoiceNo + " is still being sent; the next sale opens.");
    co_return "Invoice " + stored.sale.invoiceNo + " is stored and is still being sent to the back office.";
}
