/*
 * Answers the tickets' lookups by id, each through a controller made for that call. The name and
 * location lookups await a list and take its first row. A name with no row comes back as an empty
 * string, the location as an empty optional.
 */
#include "controller/store_ticket_lookups.h"

#include "controller/business_location_controller.h"
#include "controller/contact_controller.h"
#include "controller/table_controller.h"
#include "controller/type_of_service_controller.h"
#include "controller/product_controller.h"
#include "controller/waiter_controller.h"
#include "printing/invoice_printing.h"

TicketLookups& StoreTicketLookups::shared() {
    static StoreTicketLookups lookups;
    return lookups;
}

// Calling shared() here finishes building the lookups before the printing object, so at exit the
// printing object is destroyed first.
TicketPrinter& StoreTicketLookups::printer() {
    static InvoicePrinting printing(shared());
    return printing;
}

QCoro::Task<std::string> StoreTicketLookups::typeOfServiceName(long long id) {
    TypeOfServiceController controller;
    const std::vector<TypeOfService> found = co_await controller.getTypesOfService(id);
    co_return found.empty() ? std::string() : found.front().name;
}

QCoro::Task<std::string> StoreTicketLookups::waiterName(long long id) {
    WaiterController controller;
    const std::vector<WaiterModel> found = co_await controller.getWaiters(id);
    co_return found.empty() ? std::string() : found.front().firstName;
}

QCoro::Task<std::string> StoreTicketLookups::tableName(long long id) {
    TableController controller;
    const std::vector<TableModel> found = co_await controller.getTables(id);
    co_return found.empty() ? std::string() : found.front().name;
}

// Empty in two cases: no contact has the id, or the contact found has no first name.
QCoro::Task<std::string> StoreTicketLookups::contactFirstName(long long id) {
    ContactController controller;
    const std::vector<Contact> found = co_await controller.getContacts(id);
    co_return found.empty() ? std::string() : found.front().firstName.value_or(std::string());
}

QCoro::Task<std::optional<BusinessLocation>> StoreTicketLookups::businessLocation(long long id) {
    BusinessLocationController controller;
    const std::vector<BusinessLocation> found = co_await controller.getBusinessLocations(id);
    // This test must come first, as front() on an empty vector is undefined.
    if (found.empty())
        co_return std::nullopt;
    co_return found.front();
}

QCoro::Task<std::optional<ProductWithVariation>>
StoreTicketLookups::productAndVariation(long long variationId) {
    // Awaited rather than returned as a task, so the local controller lives until the answer is
    // in.
    ProductController controller;
    co_return co_await controller.getProductAndVariationByVariationId(variationId);
}
