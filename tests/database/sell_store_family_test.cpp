/*
 * Runs each sale test once against the SQLite store and once against the SQL Server store. The
 * fixture's helpers pick the store by onSqlite() and bring the two kinds of answer into one shape,
 * so a test mostly states a single expectation and branches where the stores differ. Inputs and
 * expected values shared by the tests come from SellStoreCases, and what was written is read back
 * from the tables rather than taken from the store's answer. For SQL Server the tests can also
 * look at the recorded statements or have one refused.
 */
#include "database/mssql/sell_mssql.h"
#include "database/sqlite/sell_sqlite.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "sell_store_cases.h"
#include "store_family.h"
#include "store_inputs.h"

// The sale cases both store families answer, each member through its own
// class: the local store answers rows and throws, SQL Server answers JSON text
// and optionals. Both-store cases through the controllers' face are in
// sell_store_test.cpp.

namespace SellFamilyCases {

using SellStoreCases::line;
using SellStoreCases::Lines;
using SellStoreCases::sale;

// The base is a parameter so that tests run per case and tests run per store share these helpers.
// As the base depends on the template argument, its members must be reached through "this->", or
// the compiler does not find them.
template <typename Base> class Fixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        Clock::setInstance(&m_clock);
    }

    // Each call makes a new store on the fixture's connection, so nothing carries over between
    // calls except what is in the database. The temporary lives until the end of the full
    // expression: keep the call and its runTask in one expression, so that the store outlasts the
    // task.
    SellMSSQL server() { return SellMSSQL(this->connection()); }

    // Writes the row without going through the store's numbering, so a test can choose the invoice
    // number and even repeat one. SQL Server hands the id back from the insert itself; locally it
    // is read as the highest id, which holds as long as the newest row has it.
    long long insertInvoice(const Json& invoiceNo) {
        if (!this->onSqlite())
            return this
                ->sql("INSERT INTO sells (invoice_no, is_suspend, is_sync, status) OUTPUT INSERTED.id "
                      "VALUES (?, 0, 0, N'final')",
                      {invoiceNo})
                .at(0)["id"]
                .template get<long long>();
        this->runStatement(
            "INSERT INTO sells (invoice_no, is_suspend, is_sync, status) VALUES (?, 0, 0, 'final')",
            {invoiceNo});
        return this->storedRows("SELECT max(id) AS id FROM sells")[0]["id"].template get<long long>();
    }
    // A refused insert fails the test but does not stop it: the caller goes on with an empty
    // StoredSell.
    StoredSell stored(SellModel s) {
        const auto result = this->onSqlite() ? runTask(m_local.insertCompleteSell(std::move(s)))
                                             : runTask(server().insertCompleteSell(std::move(s)));
        EXPECT_TRUE(result.has_value());
        return result.value_or(StoredSell{});
    }
    std::string nextNumber() {
        return this->onSqlite() ? runTask(m_local.getNextInvoiceNumber())
                                : runTask(server().getNextInvoiceNumber());
    }
    Json softDelete(long long id) {
        return this->onSqlite() ? runTask(m_local.softDeleteSell(id)) : runTask(server().softDeleteSell(id));
    }
    // Marks by invoice number: each sale that has the number gets is_sync 1 and the value as its
    // online_sale_id.
    void markSynchronised(const std::string& invoiceNoOrUpdate, long long value) {
        if (this->onSqlite())
            runTask(m_local.updateSellSyncStatus(invoiceNoOrUpdate, value));
        else
            runTask(server().updateSellSyncStatus(invoiceNoOrUpdate, value));
    }
    // A filter left out puts no condition on its column. The local rows are wrapped into a JSON
    // array and SQL Server's text is parsed into one, so callers read both alike.
    Json sells(std::optional<long long> id = std::nullopt, std::optional<long long> suspend = std::nullopt,
               std::optional<long long> sync = std::nullopt) {
        if (this->onSqlite())
            return Json(runTask(m_local.getSells(id, suspend, sync)));
        return Json::parse(runTask(server().getSells(id, suspend, sync)));
    }
    Json updateSell(long long id, const Json& map) {
        return this->onSqlite() ? runTask(m_local.updateSell(id, map))
                                : runTask(server().updateSell(id, map));
    }
    Json updateProductSell(long long id, const std::vector<Json>& lines) {
        return this->onSqlite() ? runTask(m_local.updateProductSell(id, lines))
                                : runTask(server().updateProductSell(id, lines));
    }
    // Variation id and quantity of a sale's stored lines, in id order.
    Lines storedLines(long long sellId) {
        Lines out;
        for (const Json& r : this->storedRows(
                 "SELECT variation_id, quantity FROM product_sell WHERE sell_id = ? ORDER BY id", {sellId}))
            out.emplace_back(r["variation_id"].template get<long long>(),
                             r["quantity"].template get<double>());
        return out;
    }

    // The time stands still unless a test advances it, so stored times can be compared as exact
    // text: the 250000 microseconds appear as ".250".
    FakeClock m_clock{DateTime::fromLocal(2024, 5, 1, 9, 30, 0, 250000)};
    SellSqlite m_local;
};

} // namespace SellFamilyCases

namespace SF = SellFamilyCases;

// ---- Invoice numbering ------------------------------------------------------

class SellNumberFamily : public SF::Fixture<StoreFamilyCaseTest<SellStoreCases::NumberCase>> {};

TEST_P(SellNumberFamily, FollowsTheNewestSale) {
    const SellStoreCases::NumberCase& tc = testCase();
    // Without a setting in the case, the stored default is left as it is.
    if (tc.setting)
        Settings::instance().setString(SettingsKeys::defaultInvoiceNumber, *tc.setting);
    // Ends as the id of the invoice inserted last. A case that deletes the newest sale needs at
    // least one stored invoice, as this stays 0 otherwise.
    long long last = 0;
    for (const Json& invoice : tc.stored)
        last = insertInvoice(invoice);
    if (tc.newestDeleted) {
        ASSERT_EQ(softDelete(last)["status"], "success");
    }
    // The local store keeps the newest prefix; SQL Server always numbers "W".
    const char* expected = onSqlite() ? tc.local : tc.server;
    // Capturing starts after the sales are set up, so the check below is about messages from the
    // numbering itself.
    LogCapture log;
    EXPECT_EQ(nextNumber(), expected);
    EXPECT_EQ(log.contains(onSqlite() ? "❌ Error fetching invoice number: "
                                      : "❌ Error generating invoice number: "),
              onSqlite() ? tc.localLogsError : tc.serverLogsError)
        << log.all();
    // Asking for the next number does not use it up: the sale stored afterwards must get the same
    // one.
    EXPECT_EQ(stored(SF::sale({SF::line(1, 1.0)})).invoiceNumber, expected)
        << "a stored sale receives that number";
}

INSTANTIATE_STORE_FAMILY_CASES(SellNumberFamily, SellStoreCases::numberCases());

// ---- Reconciling a stored sale's lines with the given ones -------------------

class SellReconcileFamily : public SF::Fixture<StoreFamilyCaseTest<SellStoreCases::ReconcileCase>> {};

TEST_P(SellReconcileFamily, PairsStoredRowsWithGivenLinesPerVariation) {
    const SellStoreCases::ReconcileCase& tc = testCase();
    // SQL Server's statements are built with the text in them quoted.
    const std::string description = onSqlite() ? "edited" : "edited, it's";
    const long long id = stored(SF::sale(SellStoreCases::linesOf(tc.stored))).sellId;
    // The second sale has a line of variation 7 too, so its row would show an update or delete
    // that matched on the variation without the sale.
    const long long other = stored(SF::sale({SF::line(7, 4.0)})).sellId;
    const Rows before = storedRows("SELECT id FROM product_sell WHERE sell_id = ? ORDER BY id", {id});

    const Json result = updateProductSell(id, SellStoreCases::lineMaps(tc.given, description));
    EXPECT_EQ(result["status"], "success");
    EXPECT_EQ(result["message"], "Product sell updated successfully");
    EXPECT_EQ(result["existingVariation"], tc.existing);
    EXPECT_EQ(storedLines(id), tc.after);
    EXPECT_EQ(storedLines(other), (SF::Lines{{7, 4.0}})) << "another sale's lines are untouched";
    const Rows after =
        storedRows("SELECT id, description FROM product_sell WHERE sell_id = ? ORDER BY id", {id});
    // The first keptRowIds rows must be the same rows as before, not deleted and inserted again
    // with equal values. Both lists are in id order, so position i names the same row in each.
    for (int i = 0; i < tc.keptRowIds; ++i)
        EXPECT_EQ(after.at(i)["id"], before.at(i)["id"]) << "an updated line keeps its row";
    // Updated and newly inserted lines alike must carry the given description; on SQL Server its
    // apostrophe also shows that the text was quoted properly.
    for (const Json& r : after)
        EXPECT_EQ(r["description"], description);
}

INSTANTIATE_STORE_FAMILY_CASES(SellReconcileFamily, SellStoreCases::reconcileCases());

// ---- One sale at a time -------------------------------------------------------

class SellStoreFamily : public SF::Fixture<StoreFamilyTest> {};
INSTANTIATE_STORE_FAMILIES(SellStoreFamily);

TEST_P(SellStoreFamily, SingleInsertsChooseTheStatusAndRefuseBadMaps) {
    // The local store throws on a map it cannot store; SQL Server answers none.
    const auto insertSell = [this](const Json& map) -> std::optional<Json> {
        if (!onSqlite())
            return runTask(server().insertSell(map));
        try {
            return runTask(m_local.insertSell(map));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    for (const SellStoreCases::StatusCase& tc : SellStoreCases::statusCases()) {
        Json map = SF::sale({}).toJson();
        // The key is removed first because a case tells "no shipping status" apart from a null
        // one: a discarded value leaves the key out, while a JSON null is set like any other
        // value.
        map.erase("shipping_status");
        if (!tc.shipping.is_discarded())
            map["shipping_status"] = tc.shipping;
        map["status"] = tc.status;
        const std::optional<Json> result = insertSell(map);
        // A case without a stored status is one the store must refuse, so there is no row to read.
        if (!tc.stored) {
            EXPECT_FALSE(result.has_value()) << map.dump();
            continue;
        }
        ASSERT_TRUE(result.has_value()) << map.dump();
        EXPECT_EQ(storedRows("SELECT status FROM sells WHERE id = ?", {(*result)["sellId"]}).at(0)["status"],
                  tc.stored);
    }
    // The flag has to be a JSON boolean: the number 1 is not taken as true, and the whole sale is
    // refused.
    Json notBoolean = SF::sale({}).toJson();
    notBoolean["is_quotation"] = 1;
    EXPECT_FALSE(insertSell(notBoolean).has_value());
}

TEST_P(SellStoreFamily, ListsUndeletedSalesNewestFirstWithTheirLinesAndPaymentsAtMost200) {
    // Ids are kept in the order of the seeds, so the indexes in the expectations below name seeds:
    // ids[1], for one, is the deleted sale.
    std::vector<long long> ids;
    for (const SellStoreCases::ListSeed& seed : SellStoreCases::listSeeds()) {
        SellModel s = SF::sale({SF::line(7, 1.0), SF::line(9, 2.0)},
                               {PaymentModel{3, 1.0, "cash", std::nullopt, std::nullopt}});
        s.isSuspend = seed.suspend;
        const StoredSell one = stored(s);
        // Adding the sale's id gives each synchronised sale an online id of its own: sale 3 gets
        // 503.
        if (seed.sync)
            markSynchronised(one.invoiceNumber, 500 + one.sellId);
        if (seed.deleted)
            softDelete(one.sellId);
        ids.push_back(one.sellId);
    }
    // Keeps the ids in the order the store gave them, so each comparison checks the sorting
    // together with the filter.
    auto listed = [&](std::optional<long long> id, std::optional<long long> suspend,
                      std::optional<long long> sync) {
        std::vector<long long> out;
        for (const Json& r : sells(id, suspend, sync))
            out.push_back(r["id"].get<long long>());
        return out;
    };
    // Forgets the statements that stored the seeds, so that the first one recorded is the list
    // query.
    if (!onSqlite())
        recorder().clear();
    EXPECT_EQ(listed({}, 1, 0), (std::vector<long long>{ids[4], ids[0]}))
        << "held, unsynchronised, undeleted";
    if (!onSqlite()) {
        // The given filters are bound in the order of their conditions, suspend before sync, and
        // the id, which was not given, leaves no condition behind.
        const RecordedCall first = recorder().statements().at(0);
        EXPECT_EQ(first.sql,
                  "SELECT TOP 200 * FROM sells WHERE is_suspend = ? AND is_sync = ? AND deleted_at IS NULL "
                  "ORDER BY id DESC");
        EXPECT_EQ(first.args, (SqlArgs{1, 0}));
    }
    EXPECT_EQ(listed({}, 0, 1), (std::vector<long long>{ids[2]}));
    EXPECT_EQ(listed({}, {}, {}), (std::vector<long long>{ids[5], ids[4], ids[3], ids[2], ids[0]}));
    EXPECT_EQ(listed(ids[3], {}, {}), (std::vector<long long>{ids[3]}));
    LogCapture log;
    EXPECT_TRUE(listed(ids[1], {}, {}).empty()) << "a deleted sale is not listed";
    if (!onSqlite()) {
        // Nothing found is still the text of an empty array, so a caller can parse it like any
        // other answer.
        EXPECT_EQ(runTask(server().getSells(ids[1])), "[]");
        EXPECT_TRUE(log.contains("⚠️ No sells found"));
    }

    const Json one = sells(ids[0]);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(one[0]["products"].size(), 2u);
    EXPECT_EQ(one[0]["products"][1]["variation_id"], 9);
    EXPECT_EQ(one[0]["payments"][0]["method"], "cash");
    // The listed sale must also read back into a model with both lines, so the list's keys have to
    // stay the ones SellModel::fromJson reads.
    EXPECT_EQ(SellModel::fromJson(one[0]).products.size(), 2u);

    // A sale without lines or payments lists empty lists; at most 200, newest first.
    if (onSqlite())
        runStatement("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
                     "INSERT INTO sells (invoice_no, is_suspend, is_sync) SELECT 'B' || i, 0, 0 FROM n");
    else
        for (int i = 1; i <= 250; ++i)
            insertInvoice("B" + std::to_string(i));
    // Of the 250 sales added, B250 down to B51 take the 200 places, so none of the seeded sales
    // with lines is left in this list.
    const Json many = sells();
    ASSERT_EQ(many.size(), 200u);
    EXPECT_EQ(many[0]["invoice_no"], "B250");
    EXPECT_TRUE(many[0]["products"].is_array() && many[0]["products"].empty());
    EXPECT_TRUE(many[0]["payments"].is_array() && many[0]["payments"].empty());
}

TEST_P(SellStoreFamily, AFailedReconciliationChangesNothing) {
    const long long id = stored(SF::sale({SF::line(7, 1.0), SF::line(9, 2.0)})).sellId;
    // The database refuses a line of variation 666: a trigger locally; on SQL
    // Server after the statement ran, so only a rollback undoes it.
    if (onSqlite()) {
        // RAISE(ABORT) takes back the failing insert alone and leaves earlier statements of the
        // transaction in place, so undoing those is up to the store.
        runStatement("CREATE TRIGGER refuse_line BEFORE INSERT ON product_sell WHEN NEW.variation_id = 666 "
                     "BEGIN SELECT RAISE(ABORT, 'line refused'); END");
    } else {
        refuse([](const RecordedCall& call) { return insertsVariation(call, 666); });
    }
    const std::string message =
        onSqlite() ? "❌ Error while updating Product Sell: " : "❌ Error while processing Product Sell: ";
    // The local store logs a wording different from the one it answers with; SQL Server uses the
    // same text for both.
    const std::string consoleLine = onSqlite() ? "❌ Error updating Product Sell: " : message;
    // These two lines are wrong in the map itself, one with text where the stock flag belongs and
    // one without its variation, so they fail without the database refusing anything.
    Json badStock = SF::line(9, 8.0).toJson();
    badStock["enable_stock"] = "yes";
    Json noVariation = SF::line(9, 8.0).toJson();
    noVariation.erase("variation_id");
    for (const Json& bad : {SF::line(666, 1.0).toJson(), badStock, noVariation}) {
        LogCapture log;
        // The good line comes first and changes variation 7 from 1.0 to 5.0. If a store kept what
        // it wrote before the bad line, the stored quantity below would be 5.0.
        const std::vector<Json> given{SF::line(7, 5.0).toJson(), bad};
        const Json result = updateProductSell(id, given);
        EXPECT_EQ(result["status"], "error");
        EXPECT_TRUE(StoreInputs::startsWith(result["message"], message)) << result.dump();
        EXPECT_TRUE(log.contains(consoleLine)) << log.all();
        EXPECT_EQ(storedLines(id), (SF::Lines{{7, 1.0}, {9, 2.0}}));
    }
    if (!onSqlite()) {
        EXPECT_EQ(updateProductSell(id, {SF::line(666, 1.0).toJson()})["message"],
                  "❌ Error while processing Product Sell: The statement was refused.");
        // The rest is for SQLite, which keeps text in a numeric column when it cannot convert it,
        // so a stored quantity can really be "lots".
        return;
    }
    // A stored quantity that is not a real number is refused.
    runStatement("UPDATE product_sell SET quantity = 'lots' WHERE sell_id = ?", {id});
    // No lines are given, so the error comes from reading the stored rows, not from a line in the
    // call.
    EXPECT_EQ(updateProductSell(id, {})["status"], "error");
}

TEST_P(SellStoreFamily, UpdatesTheHeaderOfAnExistingSaleOnly) {
    SellModel s = SF::sale({SF::line(7, 1.0)});
    const StoredSell one = stored(s);
    // The online id is set before the update so that the checks below can show the update keeps
    // it.
    markSynchronised("W00001", 512);
    // Sixty seconds on, the creation time and the update time differ: 09:30:00.250 against
    // 09:31:00.250.
    m_clock.advanceMicros(60'000'000);
    s.finalTotal = 55.5;
    s.isSuspend = 1;
    s.status = "draft";
    s.shippingStatus = "ordered";
    // The map brings another invoice number, which the update must ignore: both the answer and the
    // row keep W00001.
    s.invoiceNo = "X99";
    const Json result = updateSell(one.sellId, s.toJson());
    EXPECT_EQ(result, (Json{{"status", "success"}, {"invoice_no", "W00001"}, {"sellId", one.sellId}}));
    const Json row = storedRows("SELECT * FROM sells WHERE id = ?", {one.sellId}).at(0);
    EXPECT_EQ(row["final_total"], 55.5);
    EXPECT_EQ(row["is_suspend"], 1);
    EXPECT_EQ(row["status"], "draft") << "the shipping status plays no part in an update";
    EXPECT_EQ(row["invoice_no"], "W00001");
    EXPECT_EQ(row["online_sale_id"], 512);
    EXPECT_EQ(row["created_at"], "2024-05-01 09:30:00.250");
    // The stores differ here. The local one stamps updated_at, written with a "T" where created_at
    // has a space, while SQL Server's leaves it null; is_sync is checked for the local store
    // alone.
    if (onSqlite()) {
        EXPECT_EQ(row["is_sync"], 1);
        EXPECT_EQ(row["updated_at"], "2024-05-01T09:31:00.250");
    } else {
        EXPECT_TRUE(row["updated_at"].is_null());
    }

    // No sale with that id: an error, so no lines are written for it.
    LogCapture log;
    EXPECT_EQ(
        updateSell(one.sellId + 100, s.toJson()),
        (Json{{"status", "error"}, {"message", "❌ Error while updating Sell: ❌ Failed to update sell"}}));
    if (onSqlite()) {
        EXPECT_TRUE(log.contains("❌ Error updating Sell: "));
    }
    // The id exists this time, so the error comes from the map: the number 0 is not taken as
    // false.
    Json notBoolean = s.toJson();
    notBoolean["is_quotation"] = 0;
    EXPECT_EQ(updateSell(one.sellId, notBoolean)["status"], "error");
}

// Sales that share an invoice number (a numbering restarted, a restored
// backup): the mark by id reaches the one sale, and a synchronised sale
// keeps its online id; the mark by invoice number keeps marking them all.
TEST_P(SellStoreFamily, TheSynchronisedMarkByIdReachesThatSaleAlone) {
    const long long first = insertInvoice("W00001");
    const long long second = insertInvoice("W00001");
    const long long synced = insertInvoice("W00001");
    const auto markById = [this](long long id, long long onlineId) {
        if (onSqlite())
            runTask(m_local.markSellSynchronised(id, onlineId));
        else
            runTask(server().markSellSynchronised(id, onlineId));
    };
    const auto marks = [this](long long id) {
        return storedRows("SELECT is_sync, online_sale_id FROM sells WHERE id = ?", {id}).at(0);
    };
    // Builds the row as it is read back, with a JSON null as the online id of a sale not yet
    // marked.
    const auto mark = [](int isSync, Json onlineId) {
        return Json{{"is_sync", isSync}, {"online_sale_id", onlineId}};
    };
    // Marked before the others, so that a later mark by id reaching too far would replace its 77
    // with 501 or 502.
    markById(synced, 77);
    markById(first, 501);
    EXPECT_EQ(marks(first), mark(1, 501));
    EXPECT_EQ(marks(second), mark(0, nullptr)) << "not marked with the other sale's id";
    markById(second, 502);
    EXPECT_EQ(marks(first), mark(1, 501));
    EXPECT_EQ(marks(second), mark(1, 502));
    EXPECT_EQ(marks(synced), mark(1, 77)) << "never changed by another sale's mark";

    // This form does not spare sales already synchronised: 501, 502 and 77 all give way to 9.
    markSynchronised("W00001", 9);
    for (const long long id : {first, second, synced})
        EXPECT_EQ(marks(id), mark(1, 9)) << "the invoice number's form marks every sale of it";

    if (onSqlite())
        return;
    // A connection made from a null handle cannot run the statement, and the mark must throw
    // rather than return as if it had been written. The local store has no connection to pass in,
    // so it is done by now.
    MSSQLConnection fresh(nullptr);
    EXPECT_THROW(runTask(SellMSSQL(fresh).markSellSynchronised(first, 1)), std::runtime_error)
        << "a mark that cannot be written is never taken as done";
}

TEST_P(SellStoreFamily, ShippingStatusMatchesTheServerId) {
    const long long id = stored(SF::sale({SF::line(7, 1.0)})).sellId;
    markSynchronised("W00001", 512);
    // The cases run one after another on the same sale, which is not reset in between. A case that
    // changes nothing expects the values the earlier ones left, so the order of the list matters.
    for (const SellStoreCases::ShippingCase& tc : SellStoreCases::shippingCases()) {
        SCOPED_TRACE(tc.onlineId);
        if (!onSqlite())
            recorder().clear();
        LogCapture log;
        const bool answer =
            onSqlite() ? runTask(m_local.updateSellShippingStatus(tc.waiter, tc.onlineId, tc.status))
                       : runTask(server().updateSellShippingStatus(tc.waiter, tc.onlineId, tc.status));
        EXPECT_EQ(answer, onSqlite() ? tc.local : tc.server);
        const Json row = storedRows("SELECT status, res_waiter_id FROM sells WHERE id = ?", {id}).at(0);
        EXPECT_EQ(row["status"], tc.storedStatus);
        EXPECT_EQ(row["res_waiter_id"], tc.storedWaiter);
        // The warning belongs to calls with neither a waiter nor a status. An id that is not a
        // number does not bring it up when there is something to set.
        EXPECT_EQ(log.contains("⚠️ No fields to update."), !tc.waiter && !tc.status);
        if (onSqlite())
            continue;
        // One statement is expected for a successful update, so the read of the row just above
        // must stay out of the recorder.
        const auto statements = recorder().statements();
        if (!tc.server) {
            EXPECT_TRUE(statements.empty())
                << "no statement for nothing to set or an id that is not a number";
            continue;
        }
        ASSERT_EQ(statements.size(), 1u);
        // The id is the last value bound, after the ones being set. Converting it here cannot fail
        // for a case SQL Server accepts, as ids that are not numbers have already left the loop.
        EXPECT_EQ(statements[0].args.back(), std::stoll(tc.onlineId)) << "the id is bound as a number";
    }
}
