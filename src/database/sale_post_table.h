#pragma once

#include "database/claim_gate.h"
#include "database/sale_post_store.h"
#include "database/sqlite_connection.h" // SqlArgs, Rows

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The sale posts kept in a store's table sale_posts. The statements are the
// same text for both store families, which only run them. Each row carries
// its sale's stamp (the sale's created_at as text, '' when it has none), so a
// row an earlier sale of the same id left (a store emptied by "Delete
// Sales") is told apart from a row another till made for this very sale: the
// first goes, the second stays. Rows made before the stamp have none and
// keep the older rule: a free one is replaced at a new sale's start, a
// claimed one stays.
class SalePostTable : public SalePostStore {
public:
    // One statement and its values.
    struct Step {
        std::string sql;
        SqlArgs args;
    };
    using Steps = std::vector<Step>;
    // Steps that claim a sale: they pass the process's ClaimGate, under the
    // claim's name there, for the store that writes them (`owner`), given
    // back by `giveBack`.
    struct ClaimWrite {
        std::string name;
        std::weak_ptr<const void> owner;
        ClaimGate::GiveBack giveBack;
    };

    SalePostTable() = default;
    SalePostTable(const SalePostTable&) = delete;
    SalePostTable& operator=(const SalePostTable&) = delete;
    // Its claims not taken over leave the gate: nothing is given back
    // through a store that is gone.
    ~SalePostTable() override;

    QCoro::Task<std::optional<Row>> find(long long sellId) override;
    QCoro::Task<void> start(long long sellId, std::string key) override;
    QCoro::Task<bool> claim(long long sellId, std::string newKey, bool anyway) override;
    QCoro::Task<void> release(long long sellId) override;
    QCoro::Task<void> noteTaken(long long sellId) override;
    QCoro::Task<void> drop(long long sellId) override;
    QCoro::Task<void> markSynchronised(long long sellId, long long onlineId) override;
    QCoro::Task<void> dropSynchronised(std::optional<long long> sellId) override;
    QCoro::Task<void> settle(long long sellId, std::string newKey) override;
    QCoro::Task<bool> adopt(long long sellId, Row row) override;
    // Every sale waiting to be sent that has no row of its own is marked
    // "sent, answer unknown" under a key of `newKey`'s: what a damaged marks
    // file held of it is not known. The number of sales so marked. Throws.
    QCoro::Task<long long> holdUnmarked(std::function<std::string()> newKey);

    // Whether the table has the stamp column; a SQL Server table made before
    // it has not until sql/mssql_schema.sql is run again, and is then used
    // without it. True unless set.
    void setStamped(bool stamped) { m_stamped = stamped; }
    bool stamped() const { return m_stamped; }

    static constexpr const char* stampColumn = "sale_stamp";

protected:
    // Runs the steps in order in one transaction (committed with full sync on
    // the local file); the number of rows the last one changed. Throws.
    // With a claim, the steps write it: a transaction that changes one row
    // wins it (ClaimGate).
    virtual QCoro::Task<long long> run(Steps steps, std::optional<ClaimWrite> claim) = 0;
    // The rows of one statement. Throws.
    virtual QCoro::Task<Rows> read(Step step) = 0;
    // Whether the error says that another writer made the row first (a
    // server whose conditional insert is no single step under its
    // isolation).
    virtual bool lostRace(const std::exception&) const { return false; }
    // The sale among this process's claims: its store family and its id.
    virtual std::string claimName(long long sellId) const = 0;

    // Runs the steps in a subclass's transaction on its store's thread, each
    // by `execute` (which answers the rows it changed), through the gate for
    // a claim.
    template <typename Execute>
    static long long runSteps(const Steps& steps, const std::optional<ClaimWrite>& claim, Execute&& execute) {
        if (claim)
            ClaimGate::shared().beforeWrite();
        long long changed = 0;
        for (const Step& step : steps)
            changed = execute(step);
        if (claim)
            ClaimGate::shared().afterWrite(claim->name, changed == 1, claim->owner, claim->giveBack);
        return changed;
    }

private:
    bool m_stamped = true;
    // Lives as long as the store: the gate's claims name it.
    const ClaimGate::Owner m_claims = std::make_shared<int>(0);
};
