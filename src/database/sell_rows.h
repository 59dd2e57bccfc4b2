#pragma once

#include "database/sqlite_connection.h" // Rows
#include "helpers/json.h"

#include <optional>
#include <string>
#include <vector>

// The rows that both sale stores write, taken from the records' toJson maps,
// and the reconciliation of an edited sale's lines. The stores differ only in
// how they run the statements.
namespace SellRows {

// The header of a new sale: invoice_no (empty until numbered), the header
// columns with a non-blank "shipping_status" stored as the status, is_sync 0.
// No timestamps. Throws when the status is not text or is_quotation not a bool.
Json newSaleRow(const Json& sell);
// The header columns of an edited sale (status as given).
Json editedSaleRow(const Json& sell);

// Line columns from a line map; the update leaves variation_id alone because
// lines are matched by it. enable_stock must be a bool.
Json lineColumns(const Json& line, bool withVariation);
Json newLineRow(const Json& line, const Json& sellId);

// sell_id, account_id, amount, method.
Json paymentRow(const Json& payment, long long sellId);

// The WHERE clause of the sales list: the filters given (id, is_suspend,
// is_sync, each "= ?") and deleted_at IS NULL, with the filters' values.
struct ListFilter {
    std::string where;
    SqlArgs args;
};
ListFilter listFilter(std::optional<long long> id, std::optional<long long> isSuspend,
                      std::optional<long long> isSync);

// At least five digits, zero-padded on the left.
std::string padded(long long number);

// One given line of an edited sale, checked before anything is written.
struct IncomingLine {
    long long variationId = 0;
    Json updateRow;
    Json insertRow;
};
// Throws when a line lacks a whole-number variation_id or a bool enable_stock.
std::vector<IncomingLine> incomingLines(const std::vector<Json>& lines, long long sellId);

// What to do to make a sale's stored lines equal to the given ones: the n-th
// stored row of a variation (in id order) takes the n-th given line of it;
// extra given lines are inserted, extra stored rows deleted.
struct Reconciliation {
    struct Step {
        bool update = false; // else insert
        long long rowId = 0; // update only
        size_t line = 0;     // index into the given lines
    };
    std::vector<Step> steps; // in given order
    std::vector<long long> deletedRowIds;
    std::vector<long long> storedVariationIds; // in row order
    // Variation id (as text) to the sum of its stored quantities.
    Json existingVariation = Json::object();
};
// stored: the sale's rows with id, variation_id and quantity, in id order.
// Throws when a stored variation id is not whole or a quantity not a real.
Reconciliation reconcile(const Rows& stored, const std::vector<IncomingLine>& incoming);

} // namespace SellRows
