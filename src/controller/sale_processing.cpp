#include "controller/sale_processing.h"

#include "api/sell_service.h"
#include "controller/payment_method_controller.h"
#include "controller/product_controller.h"
#include "controller/sell_controller.h"
#include "controller/sell_payload_builder.h"
#include "controller/warranty_controller.h"
#include "database/mssql/sell_mssql_store.h"
#include "database/sqlite/sell_sqlite.h"
#include "database/stores.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/read_rules.h"
#include "model/sell_model.h"
#include "printing/demo_printer.h"
#include "sale/cart_line.h"
#include "shell/shell_events.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// The cashier has gone on working by the time any of this happens, so the
// main window's message bar is the only place to say it.
void tellCashier(const std::string& text) {
    ShellEvents::installed().showMessage(text, MessageKind::information);
}

std::string textOf(const Json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

bool isBlankSellId(const Json& checkout) {
    const Json value = ReadRules::valueOrNull(checkout, "sellId");
    return value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty());
}

// A whole number given as such or as its decimal text; none otherwise.
std::optional<long long> sellIdOf(const Json& checkout) {
    return ReadRules::wholeNumberOf(ReadRules::valueOrNull(checkout, "sellId"));
}

// The chosen sale store's online-id read and synchronisation mark.
QCoro::Task<std::optional<long long>> onlineSaleId(long long sellId) {
    SellSqlite local;
    SellMSSQLStore server(MSSQLConnection::instance());
    co_return co_await Stores::chosen<SellStore>(local, server).getOnlineSaleId(sellId);
}

QCoro::Task<void> markSynchronised(std::string invoiceNo, long long onlineId) {
    SellSqlite local;
    SellMSSQLStore server(MSSQLConnection::instance());
    co_await Stores::chosen<SellStore>(local, server).updateSellSyncStatus(std::move(invoiceNo), onlineId);
}

} // namespace

QCoro::Task<void> SaleProcessing::generatePayload(Json checkout) {
    try {
        co_await run(std::move(checkout));
    } catch (const std::exception& e) {
        Log::line("❌ Sale processing stopped: " + JsonUtil::exceptionText(e));
        tellCashier(std::string("The sale could not be completed: ") + e.what());
    }
}

QCoro::Task<void> SaleProcessing::run(Json checkout) {
    Log::line("📌 Initial Payload: " + checkout.dump());
    if (isBlankSellId(checkout))
        checkout["sellId"] = nullptr;

    const long long locationId = ReadRules::requireInt(checkout, "locationId");
    const Json lines = ReadRules::valueOrNull(checkout, "selectedVariations");
    PaymentMethodController paymentMethods;
    const std::vector<PaymentMethod> methods = co_await paymentMethods.getPaymentMethods(locationId);
    const SellPayloadBuilder::Payments payments = SellPayloadBuilder::payments(checkout, methods);

    ProductController catalogue;
    Json products = Json::array();
    std::vector<std::string> leftOut;
    if (lines.is_array()) {
        for (const Json& raw : lines) {
            const CartLine line = CartLine::fromJson(raw);
            const std::vector<VariationModel> variations =
                co_await catalogue.getVariations(std::nullopt, std::nullopt, line.variationId);
            if (variations.empty()) {
                Log::line("⚠️ No variation found for variationId: " + std::to_string(line.variationId));
                leftOut.push_back("variation " + std::to_string(line.variationId) + " (not found)");
                continue;
            }
            const VariationModel& variation = variations.front();
            const std::vector<ProductModel> found =
                co_await catalogue.getProducts(std::nullopt, variation.productId);
            if (found.empty()) {
                Log::line("⚠️ No product found for ID: " + std::to_string(variation.productId));
                leftOut.push_back(variation.variationName + " (variation " +
                                  std::to_string(line.variationId) + ": its product " +
                                  std::to_string(variation.productId) + " is not on sale here)");
                continue;
            }
            const ProductModel& product = found.front();
            std::string warrantyDuration;
            if (product.warrantyId) {
                WarrantyController warrantyController;
                const std::vector<WarrantyModel> warranties =
                    co_await warrantyController.getWarranties(*product.warrantyId);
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

    Json sale = SellPayloadBuilder::saleMap(checkout, payments, std::move(products));
    Log::line("📌 Final Generated Payload: " + sale.dump());
    const SellModel model = SellModel::fromJson(sale);

    SellController controller;
    std::optional<std::string> invoiceNo;
    Json previousQuantities = Json::object();
    bool modified = false;
    if (checkout["sellId"].is_null()) {
        invoiceNo = co_await controller.insertSell(model);
    } else {
        const std::optional<long long> sellId = sellIdOf(checkout);
        if (!sellId)
            throw JsonKindError("the sale being edited has no whole-number id: " + checkout["sellId"].dump());
        const std::optional<Json> updated = co_await controller.updateSell(*sellId, model);
        if (!updated) {
            Log::line("❌ Sell update failed.");
        } else {
            invoiceNo = textOf(ReadRules::valueOrNull(*updated, "invoice_no"));
            const Json previous = ReadRules::valueOrNull(*updated, "existingVariation");
            if (previous.is_object())
                previousQuantities = previous;
            modified = true;
        }
    }

    if (!invoiceNo) {
        Log::line("❌ Failed to insert Sell, invoice number not updated.");
        tellCashier("The sale was not saved, so it was neither printed nor sent. Please try again.");
        co_return;
    }
    if (!leftOut.empty()) {
        std::string names;
        for (const auto& name : leftOut)
            names += (names.empty() ? "" : ", ") + name;
        tellCashier("Invoice " + *invoiceNo + " was saved without: " + names + ".");
    }

    sale["invoice_no"] = *invoiceNo;
    Json payload;
    payload["sells"] = sale;

    Settings& settings = Settings::instance();
    const bool placeOrderCustomer = settings.getBool(SettingsKeys::placeOrderCustomer, false);
    const bool paidCustomer = settings.getBool(SettingsKeys::paidCustomer, false);
    const std::string isFrom = textOf(ReadRules::valueOrNull(checkout, "isFrom"));
    const Json printInvoice = ReadRules::valueOrNull(checkout, "print_invoice");
    std::optional<bool> customer;
    if (isFrom == "place orders")
        customer = placeOrderCustomer;
    else if (isFrom == "paid" && printInvoice.is_boolean() && printInvoice.get<bool>())
        customer = paidCustomer;
    if (customer) {
        // A printer fault must not lose the sale: it is stored and can be
        // reprinted, so posting and the next sale go on.
        try {
            co_await DemoPrinter::printInvoice(payload, *customer, modified, previousQuantities,
                                               std::string());
        } catch (const std::exception& e) {
            Log::line("❌ Printing failed for invoice " + *invoiceNo + ": " + JsonUtil::exceptionText(e));
            tellCashier("Invoice " + *invoiceNo + " could not be printed (" + e.what() +
                        "). The sale is saved and can be reprinted.");
        }
    }
    Log::line("📌 Updated Payload with New Invoice Number: " + payload.dump());

    if (textOf(ReadRules::valueOrNull(sale, "types_of_service_id")) == "1") {
        co_await handleSellProcess(payload, checkout);
    } else {
        // Runs on by itself; it owns copies of what it needs.
        auto post = handleSellProcess(payload, checkout);
    }

    ShellEvents::installed().replaceWith(Route{RouteNames::homeScreen, nullptr});
}

QCoro::Task<void> SaleProcessing::handleSellProcess(Json payload, Json checkout) {
    const std::string invoiceNo = textOf(ReadRules::valueOrNull(payload["sells"], "invoice_no"));
    try {
        SellService service;
        std::optional<Json> result;
        if (ReadRules::valueOrNull(checkout, "sellId").is_null()) {
            result = co_await service.createSellAPI(payload, std::nullopt);
        } else if (const std::optional<long long> sellId = sellIdOf(checkout); !sellId) {
            Log::line("❌ Failed to convert sellId to int.");
        } else {
            const std::optional<long long> onlineId = co_await onlineSaleId(*sellId);
            result = co_await service.createSellAPI(payload, onlineId);
        }

        if (!result || !ReadRules::flag(*result, "success")) {
            Log::line("❌ Failed to post sell. Response: " + (result ? result->dump() : std::string("null")));
            tellCashier("Invoice " + invoiceNo +
                        " was not accepted by the server; it stays among the unsynchronised sales.");
            co_return;
        }
        Log::line("✅ Sell posted successfully! Response: " + result->dump());
        if (invoiceNo.empty() || invoiceNo == "null") {
            Log::line("❌ Error: invoiceNo is null. Cannot update SellSyncStatus.");
            co_return;
        }
        const Json id = ReadRules::valueOrNull(*result, "id");
        if (!id.is_number_integer()) {
            // Without the server's id the sale cannot be matched later, so it
            // stays unsynchronised and is sent again from that list.
            Log::line("❌ Sell posted but the answer has no sale id: " + result->dump());
            tellCashier("Invoice " + invoiceNo +
                        " reached the server without a sale id; it stays among the unsynchronised sales.");
            co_return;
        }
        co_await markSynchronised(invoiceNo, id.get<long long>());
    } catch (const std::exception& e) {
        Log::line("❌ Failed to post sell: " + JsonUtil::exceptionText(e));
        tellCashier("Invoice " + invoiceNo + " could not be sent: " + e.what() +
                    ". It stays among the unsynchronised sales.");
    }
}
