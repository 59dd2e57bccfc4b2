/*
 * Turns sale, line and payment maps into the column maps that statements write, and plans how an
 * edited sale's lines replace the stored ones. Nothing here touches the database: the functions
 * return plain data built from their arguments. For an edit, incomingLines prepares the given
 * lines first, and reconcile then pairs them with the stored rows by variation and says which to
 * update, insert or delete. The checks on kinds throw while these values are being built, so a
 * malformed sale fails before a plan for it exists.
 */
#include "database/sell_rows.h"

#include "model/read_rules.h"

#include <deque>
#include <map>
#include <string_view>

namespace SellRows {
namespace {
using ReadRules::valueOrNull;

// Header columns taken from the sale map under the same names, for a new sale
// and for an edited one.
constexpr const char* kHeaderColumns[] = {
    "contact_id",          "discount_amount", "discount_type",  "final_total", "is_quotation",
    "is_suspend",          "location_id",     "res_waiter_id",  "status",      "tax_rate_id",
    "types_of_service_id", "shipping_charge", "packing_charge", "res_table_id"};

constexpr const char* kLineColumns[] = {
    "product_id",         "product_type",    "product_unit_id", "quantity",
    "sub_unit_id",        "tax_id",          "unit_price",      "unit_price_inc_tax",
    "variation_id",       "discount_amount", "discount_type",   "line_discount_amount",
    "line_discount_type", "enable_stock",    "item_tax",        "description"};

// The status is handed in because the two callers choose it differently: a new sale may take it
// from the shipping status, an edited one keeps its own.
Json headerColumns(const Json& sell, const Json& status) {
    Json row = Json::object();
    for (const char* column : kHeaderColumns) {
        const std::string_view name = column;
        if (name == "is_quotation")
            row[column] = ReadRules::booleanColumn(sell, column);
        else if (name == "status")
            row[column] = status;
        else
            row[column] = valueOrNull(sell, column);
    }
    return row;
}

bool isBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

// A non-blank shipping status is what a new sale stores as its status.
Json newSaleStatus(const Json& sell) {
    const Json shipping = valueOrNull(sell, "shipping_status");
    // Null and whitespace-only text fall back to "status". A shipping status of another kind, such
    // as the number 5, still wins here and is then refused below for not being text.
    const bool useShipping =
        !shipping.is_null() && !(shipping.is_string() && isBlank(shipping.get<std::string>()));
    Json chosen = useShipping ? shipping : valueOrNull(sell, "status");
    if (!chosen.is_string())
        throw JsonKindError("the sale's status is not a text");
    return chosen;
}
} // namespace

Json newSaleRow(const Json& sell) {
    Json row = Json::object();
    row["invoice_no"] = "";
    row.update(headerColumns(sell, newSaleStatus(sell)));
    row["is_sync"] = 0;
    return row;
}

Json editedSaleRow(const Json& sell) {
    return headerColumns(sell, valueOrNull(sell, "status"));
}

Json lineColumns(const Json& line, bool withVariation) {
    Json row = Json::object();
    for (const char* column : kLineColumns) {
        const std::string_view name = column;
        if (name == "variation_id" && !withVariation)
            continue;
        row[column] =
            name == "enable_stock" ? Json(ReadRules::booleanColumn(line, column)) : valueOrNull(line, column);
    }
    return row;
}

Json newLineRow(const Json& line, const Json& sellId) {
    Json row = Json::object();
    row["sell_id"] = sellId;
    row.update(lineColumns(line, true));
    return row;
}

Json paymentRow(const Json& payment, long long sellId) {
    Json row = Json::object();
    row["sell_id"] = sellId;
    for (const char* column : {"account_id", "amount", "method"})
        row[column] = valueOrNull(payment, column);
    return row;
}

ListFilter listFilter(std::optional<long long> id, std::optional<long long> isSuspend,
                      std::optional<long long> isSync) {
    ListFilter filter;
    const std::pair<const char*, std::optional<long long>> filters[] = {
        {"id = ?", id}, {"is_suspend = ?", isSuspend}, {"is_sync = ?", isSync}};
    // Condition and value are appended in the same pass, so the placeholders and arguments stay in
    // step. With id 7 and isSync 0 the clause is "id = ? AND is_sync = ? AND deleted_at IS NULL"
    // and the arguments are 7 and 0. A given 0 still filters, since the test is on presence and
    // not on the value.
    for (const auto& [condition, value] : filters) {
        if (!value)
            continue;
        filter.where += std::string(condition) + " AND ";
        filter.args.emplace_back(*value);
    }
    // Completes the trailing AND of the last filter, and stands alone as a valid clause when no
    // filter was given.
    filter.where += "deleted_at IS NULL";
    return filter;
}

std::string padded(long long number) {
    std::string digits = std::to_string(number);
    // The guard also keeps the unsigned subtraction from wrapping: 42 gets three zeros and becomes
    // 00042, while 123456 is left whole.
    if (digits.size() < 5)
        digits.insert(0, 5 - digits.size(), '0');
    return digits;
}

std::vector<IncomingLine> incomingLines(const std::vector<Json>& lines, long long sellId) {
    std::vector<IncomingLine> incoming;
    // Both rows are built for each line because only reconcile finds out whether a stored row is
    // free for it. The update row leaves out variation_id, the insert row carries it together with
    // the sale id.
    for (const Json& line : lines)
        incoming.push_back({ReadRules::requireInt(line, "variation_id"), lineColumns(line, false),
                            newLineRow(line, sellId)});
    return incoming;
}

Reconciliation reconcile(const Rows& stored, const std::vector<IncomingLine>& incoming) {
    Reconciliation plan;
    // Row ids not yet claimed by a given line, queued per variation in stored order.
    std::map<long long, std::deque<long long>> rowsOf;
    for (const Json& row : stored) {
        const long long variationId = ReadRules::requireInt(row, "variation_id");
        const Json& quantity = ReadRules::require(row, "quantity");
        // The JSON kind is checked, not just the value: 2.0 passes, an integer 2 throws.
        if (!quantity.is_number_float())
            throw JsonKindError("a stored quantity is not a real number");
        const std::string key = std::to_string(variationId);
        // Starting from 0.0 lets repeated variations add up: rows of 2.0 and 3.0 give 5.0 under
        // one key.
        plan.existingVariation[key] = plan.existingVariation.value(key, 0.0) + quantity.get<double>();
        plan.storedVariationIds.push_back(variationId);
        rowsOf[variationId].push_back(ReadRules::requireInt(row, "id"));
    }
    for (size_t i = 0; i < incoming.size(); ++i) {
        // A variation with no stored row gets an empty queue here, which leads to an insert and
        // later adds nothing to the deletions. With rows 10 and 11 of variation 7 and row 12 of
        // variation 8, given lines for 7 and 9 update row 10 and insert one row; 11 and 12 are
        // deleted.
        auto& free = rowsOf[incoming[i].variationId];
        if (free.empty()) {
            plan.steps.push_back({false, 0, i});
            continue;
        }
        plan.steps.push_back({true, free.front(), i});
        free.pop_front();
    }
    // Must run after all given lines have taken their rows, as whatever is still queued is
    // deleted.
    for (const auto& [variationId, rowIds] : rowsOf)
        plan.deletedRowIds.insert(plan.deletedRowIds.end(), rowIds.begin(), rowIds.end());
    return plan;
}

} // namespace SellRows
