#pragma once

#include "model/purchase.h"
#include "state/paging/paged_rows_state.h"

#include <string>
#include <vector>

// The colours of the purchase list's status chips.
enum class ChipColour { green, orange, blue, grey, purple, red };

// The back office's purchase list: server pages with their status chips,
// and the purchase entry screen.
class PurchaseManagementPageState : public PagedRowsState<Purchase> {
    Q_OBJECT
public:
    explicit PurchaseManagementPageState(ShellEvents* shell = nullptr, QObject* parent = nullptr);

    std::vector<long long> strip() const override;

    // The cells of a row as the table shows them (the chips' texts as
    // received).
    static std::string supplierText(const Purchase& purchase);
    static std::string _formatDate(const DateTime& date);
    static std::string totalText(const Purchase& purchase);
    // Colours by the value in any letter case.
    static ChipColour _getStatusColor(const std::string& status);
    static ChipColour _getPaymentStatusColor(const std::string& paymentStatus);

    // Opens the purchase entry over the list; the list is not reloaded.
    void _addPurchase();

protected:
    QCoro::Task<PageAnswer> fetchPage(long long page, long long size) override;
};
