/*
 * Supplies the purchase list with its rows, page strip, cell texts and chip colours. fetchPage
 * gets one server page and hands the result to answerWith, while strip is worked out from the
 * current page and page count. The text and colour helpers are pure functions of the values passed
 * in and touch no page state.
 */
#include "state/purchase/purchase_management_page_state.h"

#include "api/purchase_service.h"
#include "state/paging/page_strip.h"
#include "shell/route_names.h"
#include "shell/shell_events.h"

#include <QString>

namespace {

std::string lowerCase(const std::string& text) {
    return QString::fromStdString(text).toLower().toStdString();
}

} // namespace

PurchaseManagementPageState::PurchaseManagementPageState(ShellEvents* shell, QObject* parent)
    : PagedRowsState("Error loading purchases: ", shell, parent) {}

std::vector<long long> PurchaseManagementPageState::strip() const {
    return PageStrip::compact(currentPage(), pageCount());
}

QCoro::Task<PagedListState::PageAnswer> PurchaseManagementPageState::fetchPage(long long page,
                                                                               long long size) {
    // The service lives in the coroutine's frame, so it outlasts the wait for its own answer.
    PurchaseService service;
    auto result = co_await service.fetchPurchasesWithDataTable(page, size);
    co_return answerWith(std::move(result));
}

std::string PurchaseManagementPageState::supplierText(const Purchase& purchase) {
    // Only an absent business name falls back to the name; a present but empty one is returned as
    // it is.
    return purchase.supplierBusinessName ? *purchase.supplierBusinessName : purchase.name;
}

std::string PurchaseManagementPageState::_formatDate(const DateTime& date) {
    return date.format("d/M/yyyy");
}

std::string PurchaseManagementPageState::totalText(const Purchase& purchase) {
    return "$" + JsonUtil::fixed2(purchase.finalTotal);
}

ChipColour PurchaseManagementPageState::_getStatusColor(const std::string& status) {
    // Lowering the case first makes "Received" and "RECEIVED" both green; a status not listed
    // here, the empty one included, turns purple.
    const std::string value = lowerCase(status);
    if (value == "received")
        return ChipColour::green;
    if (value == "pending")
        return ChipColour::orange;
    if (value == "ordered")
        return ChipColour::blue;
    if (value == "draft")
        return ChipColour::grey;
    return ChipColour::purple;
}

ChipColour PurchaseManagementPageState::_getPaymentStatusColor(const std::string& paymentStatus) {
    const std::string value = lowerCase(paymentStatus);
    if (value == "paid")
        return ChipColour::green;
    if (value == "due")
        return ChipColour::red;
    if (value == "partial")
        return ChipColour::orange;
    // Whole values are compared, so "overdue" does not match "due" and ends up grey.
    return ChipColour::grey;
}

void PurchaseManagementPageState::_addPurchase() {
    shell().goTo(Route{RouteNames::addPurchaseScreen, Json(), {}});
}
