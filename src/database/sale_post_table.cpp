#include "database/sale_post_table.h"

namespace {

using Step = SalePostTable::Step;
using Steps = SalePostTable::Steps;

// The sale's stamp, read in the statement itself; one "?": the sale's id.
constexpr const char* saleStamp =
    "COALESCE((SELECT CAST(created_at AS NVARCHAR(40)) FROM sells WHERE id = ?), '')";

std::string stampOfSale() {
    return saleStamp;
}

// A row made where the sale has none. Values: id, key, [id,] id.
std::string insertSql(const char* state, bool stamped, const std::string& condition = {}) {
    return std::string("INSERT INTO sale_posts (sell_id, post_key, state, taken") +
           (stamped ? ", sale_stamp" : "") + ") SELECT ?, ?, " + state + ", 0" +
           (stamped ? ", " + stampOfSale() : std::string()) +
           " WHERE NOT EXISTS (SELECT 1 FROM sale_posts WHERE sell_id = ?)" + condition;
}

SqlArgs insertArgs(long long sellId, const std::string& key, bool stamped) {
    if (stamped)
        return {sellId, key, sellId, sellId};
    return {sellId, key, sellId};
}

// Waiting to be synchronised: neither synchronised nor deleted. Values: id.
constexpr const char* waiting =
    " AND EXISTS (SELECT 1 FROM sells WHERE id = ? AND is_sync = 0 AND deleted_at IS NULL)";

// A row an earlier sale of the same id left. Values: id, id.
Step staleDrop(long long sellId) {
    return {"DELETE FROM sale_posts WHERE sell_id = ? AND sale_stamp <> " + stampOfSale(), {sellId, sellId}};
}

Step findStep(long long sellId, bool stamped) {
    const std::string sql = "SELECT post_key, state, taken FROM sale_posts WHERE sell_id = ?";
    if (!stamped)
        return {sql, {sellId}};
    // A row an earlier sale left is none of this sale's.
    return {sql + " AND (sale_stamp IS NULL OR sale_stamp = " + stampOfSale() + ")", {sellId, sellId}};
}

Steps startSteps(long long sellId, const std::string& key, bool stamped) {
    Steps steps;
    if (stamped)
        // A row without a stamp is an earlier version's, or a mark taken
        // over for an id before a sale had it: none of this sale's.
        steps.push_back({"DELETE FROM sale_posts WHERE sell_id = ? AND (sale_stamp <> " + stampOfSale() +
                             " OR sale_stamp IS NULL)",
                         {sellId, sellId}});
    else
        // Without stamps a free row cannot be told from one another till's
        // refused post left; it goes, as an earlier sale's would.
        steps.push_back({"DELETE FROM sale_posts WHERE sell_id = ? AND state = 0", {sellId}});
    steps.push_back({insertSql("0", stamped), insertArgs(sellId, key, stamped)});
    return steps;
}

// A missing row made claimed. Values: id, key, [id,] id, id.
Step firstClaimStep(long long sellId, const std::string& key, bool stamped) {
    SqlArgs args = insertArgs(sellId, key, stamped);
    args.push_back(sellId);
    return {insertSql("1", stamped, waiting), std::move(args)};
}

// A row that is there, under the key read before, claimed. Values: id,
// key, id.
Step claimStep(long long sellId, const std::string& key, bool anyway) {
    return {std::string(
                "UPDATE sale_posts SET state = 1, taken = 0 WHERE sell_id = ? AND post_key = ? AND state ") +
                (anyway ? "IN (0, 1)" : "= 0") + waiting,
            {sellId, key, sellId}};
}

Steps settleSteps(long long sellId, const std::string& newKey, bool stamped) {
    Steps steps;
    steps.push_back({SalePostStore::settleSaleSql, {sellId}});
    if (stamped)
        steps.push_back(staleDrop(sellId));
    steps.push_back({insertSql("2", stamped), insertArgs(sellId, newKey, stamped)});
    steps.push_back({"UPDATE sale_posts SET state = 2 WHERE sell_id = ?", {sellId}});
    return steps;
}

Steps adoptSteps(long long sellId, const SalePostStore::Row& row, bool stamped) {
    // The sale is there: its mark takes its stamp, and a row an earlier sale
    // of the id left goes.
    const int state = static_cast<int>(row.state);
    const int taken = row.taken ? 1 : 0;
    Steps steps;
    if (stamped)
        steps.push_back(staleDrop(sellId));
    SqlArgs args{sellId, row.key, state, taken};
    if (stamped)
        args.push_back(sellId);
    args.push_back(sellId);
    steps.push_back({std::string("INSERT INTO sale_posts (sell_id, post_key, state, taken") +
                         (stamped ? ", sale_stamp" : "") + ") SELECT ?, ?, ?, ?" +
                         (stamped ? ", " + stampOfSale() : std::string()) +
                         " WHERE NOT EXISTS (SELECT 1 FROM sale_posts WHERE sell_id = ?)",
                     std::move(args)});
    if (row.state != SalePostStore::State::free)
        steps.push_back({"UPDATE sale_posts SET state = ?, taken = ? WHERE sell_id = ? AND state = 0",
                         {state, taken, sellId}});
    return steps;
}

Steps one(Step step) {
    Steps steps;
    steps.push_back(std::move(step));
    return steps;
}

} // namespace

SalePostTable::~SalePostTable() {
    ClaimGate::shared().leave(m_claims);
}

// Every Steps value is named before its co_await: GCC 12 destroys a
// temporary made in a co_await operand twice.

QCoro::Task<std::optional<SalePostStore::Row>> SalePostTable::find(long long sellId) {
    Step step = findStep(sellId, m_stamped);
    const Rows rows = co_await read(std::move(step));
    if (rows.empty())
        co_return std::nullopt;
    co_return rowFrom(rows.front());
}

QCoro::Task<void> SalePostTable::start(long long sellId, std::string key) {
    Steps steps = startSteps(sellId, key, m_stamped);
    co_await run(std::move(steps), std::nullopt);
}

QCoro::Task<bool> SalePostTable::claim(long long sellId, std::string key, bool anyway) {
    // Each step a transaction of its own that alone decides; none reads
    // first. A row an earlier sale left goes, a missing row is made
    // claimed, a row that is there is claimed.
    if (m_stamped) {
        Steps stale = one(staleDrop(sellId));
        co_await run(std::move(stale), std::nullopt);
    }
    // Given back at the program's end when its post never resumes to take
    // it over.
    const ClaimWrite write{claimName(sellId), m_claims,
                           [this, sellId] { [[maybe_unused]] auto released = release(sellId); }};
    Steps make = one(firstClaimStep(sellId, key, m_stamped));
    long long made = 0;
    try {
        made = co_await run(std::move(make), write);
    } catch (const std::exception& e) {
        // Another till made the row between this statement's check and its
        // insert: the update below then decides.
        if (!lostRace(e))
            throw;
    }
    if (made == 1)
        co_return true;
    Steps take = one(claimStep(sellId, key, anyway));
    co_return co_await run(std::move(take), write) == 1;
}

QCoro::Task<void> SalePostTable::release(long long sellId) {
    Steps steps = one({"UPDATE sale_posts SET state = 0 WHERE sell_id = ? AND state = 1", {sellId}});
    co_await run(std::move(steps), std::nullopt);
}

QCoro::Task<void> SalePostTable::noteTaken(long long sellId) {
    Steps steps = one({"UPDATE sale_posts SET taken = 1 WHERE sell_id = ? AND state = 1", {sellId}});
    co_await run(std::move(steps), std::nullopt);
}

QCoro::Task<void> SalePostTable::drop(long long sellId) {
    Steps steps = one({"DELETE FROM sale_posts WHERE sell_id = ?", {sellId}});
    co_await run(std::move(steps), std::nullopt);
}

QCoro::Task<void> SalePostTable::markSynchronised(long long sellId, long long onlineId) {
    Steps steps;
    steps.push_back({markSaleSql, {onlineId, sellId}});
    steps.push_back({"DELETE FROM sale_posts WHERE sell_id = ?", {sellId}});
    co_await run(std::move(steps), std::nullopt);
}

QCoro::Task<void> SalePostTable::dropSynchronised(std::optional<long long> sellId) {
    SqlArgs args;
    if (sellId)
        args.push_back(*sellId);
    Steps steps = one({"DELETE FROM sale_posts WHERE state = 1 AND sell_id IN (" +
                           synchronisedSalesSql(sellId.has_value()) + ")",
                       std::move(args)});
    co_await run(std::move(steps), std::nullopt);
}

QCoro::Task<void> SalePostTable::settle(long long sellId, std::string newKey) {
    Steps steps = settleSteps(sellId, newKey, m_stamped);
    co_await run(std::move(steps), std::nullopt);
}

QCoro::Task<bool> SalePostTable::adopt(long long sellId, Row row) {
    Step held{"SELECT id FROM sells WHERE id = ?", {sellId}};
    const Rows sale = co_await read(std::move(held));
    if (sale.empty())
        co_return false;
    Steps steps = adoptSteps(sellId, row, m_stamped);
    co_await run(std::move(steps), std::nullopt);
    co_return true;
}

QCoro::Task<long long> SalePostTable::holdUnmarked(std::function<std::string()> newKey) {
    std::string sql = "SELECT id FROM sells WHERE is_sync = 0 AND deleted_at IS NULL AND NOT EXISTS (SELECT 1 "
                      "FROM sale_posts WHERE sale_posts.sell_id = sells.id";
    if (m_stamped)
        sql += " AND (sale_posts.sale_stamp IS NULL OR sale_posts.sale_stamp = "
               "COALESCE(CAST(sells.created_at AS NVARCHAR(40)), ''))";
    sql += ")";
    Step unmarked{sql, {}};
    const Rows rows = co_await read(std::move(unmarked));
    Steps steps;
    for (const Json& row : rows) {
        const long long sellId = row.at("id").get<long long>();
        if (m_stamped)
            steps.push_back(staleDrop(sellId));
        steps.push_back(firstClaimStep(sellId, newKey(), m_stamped));
    }
    if (!steps.empty())
        co_await run(std::move(steps), std::nullopt);
    co_return static_cast<long long>(rows.size());
}
