/*
 * Checks how the back office's answer to a sale post is judged and what that judgement does to the
 * stored sale. A table of scripted replies goes through the page state's Sync All twice per sale,
 * so that marks, messages and request counts can be compared. A second table posts raw bodies
 * straight through SalePosting to pin down which ids are kept. The last test calls PostVerdict::of
 * on answers built by hand, with no store or server. The Sync All cases share one database and one
 * fake server, so each must end with its sale synchronised or settled.
 */
#include "controller/post_verdict.h"

#include "fake_back_office_fixture.h"
#include "recording_shell_events.h"
#include "stored_orders.h"

#include "controller/sale_posting.h"
#include "controller/sell_controller.h"
#include "controller/store_sync_marks.h"
#include "database/sqlite/sell_sqlite.h"
#include "state/non_sync/non_sync_page_state.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace {

constexpr const char* kVerdictSellPath = "/connector/api/sell";

// An accepted sale ends synchronised, an unknown one may already be on the back office and is held
// back, and a refused one is sent again by the next Sync All.
enum class Meant { accepted, unknown, refused };

struct AnswerCase {
    const char* name;
    FakeReply reply;
    Meant meant;
    const char* words; // what the message must carry of the server's own words
};

FakeReply dropped() {
    FakeReply reply;
    reply.drop = true;
    return reply;
}

// Some rows differ from a neighbour in one point, which shows what decides: success 1 against
// true, or a 422 about invoice_no against one about final_total. For a 422 the expected words put
// the field name in front of the server's sentence.
const std::vector<AnswerCase>& answers() {
    static const std::vector<AnswerCase> cases = {
        {"200 with an id", FakeReply::json(200, {{"success", 1}, {"id", 901}}), Meant::accepted, ""},
        {"200 success without id", FakeReply::json(200, {{"success", 1}}), Meant::unknown, "gave no sale id"},
        {"201 success without id", FakeReply::json(201, {{"success", 1}}), Meant::unknown, "gave no sale id"},
        {"200 saying nothing", FakeReply::json(200, {{"data", Json::array()}}), Meant::unknown,
         "neither yes nor no"},
        {"409", FakeReply::json(409, {{"message", "Duplicate sale"}}), Meant::unknown, "Duplicate sale"},
        {"422 number taken",
         FakeReply::json(422, {{"message", "The given data was invalid."},
                               {"errors", {{"invoice_no", {"The invoice no has already been taken."}}}}}),
         Meant::unknown, "invoice_no: The invoice no has already been taken."},
        {"422 other",
         FakeReply::json(422, {{"message", "The given data was invalid."},
                               {"errors", {{"final_total", {"The final total must be a number."}}}}}),
         Meant::refused, "final_total: The final total must be a number."},
        {"200 success true", FakeReply::json(200, {{"success", true}, {"id", 902}}), Meant::refused, ""},
        {"200 error words", FakeReply::json(200, {{"success", 0}, {"msg", "Location closed"}}),
         Meant::refused, "Location closed"},
        {"500", FakeReply::json(500, {{"message", "Server Error"}}), Meant::refused, "Server Error"},
        {"HTML", FakeReply::text(502, "<html><body>Bad gateway</body></html>"), Meant::refused, ""},
        {"dropped connection", dropped(), Meant::unknown, "no answer from the server"},
    };
    return cases;
}

} // namespace

// Each answer of the back office to a sale post, through "Sync All": what it
// means for the sale, what the cashier is told, and whether the next
// "Sync All" sends it again.
class PostVerdictTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        ShellEvents::install(&m_shell);
    }
    // The recorder is removed before the base is torn down. m_shell dies with the fixture, so
    // nothing may point to it afterwards.
    void TearDown() override {
        ShellEvents::uninstall(&m_shell);
        BackOfficeTest::TearDown();
    }
    // Reads the stored row and not a page's list. A missing row and a missing is_sync both count
    // as not synchronised.
    static bool synced(long long id) {
        const Rows rows = runTask(SellSqlite().getSells(id, std::nullopt, std::nullopt));
        return !rows.empty() && rows.front().value("is_sync", Json()) == 1;
    }
    RecordingShellEvents m_shell;
};

TEST_F(PostVerdictTest, EachAnswerIsJudgedAndSentAgainOnlyWhenRefused) {
    for (const AnswerCase& c : answers()) {
        SCOPED_TRACE(c.name);
        // Requests are counted from here for this case alone. They are not cleared before the
        // second Sync All, so the count then reaches 2 for a sale sent again and stays 1 for one
        // left alone.
        m_fake.clearRequests();
        m_fake.clearScripts();
        const long long id = storeOrder(orderSale(2, {orderLine(1, 101, 1, 10)}, 0));
        m_fake.script("POST", kVerdictSellPath, c.reply);

        NonSyncPageState list;
        runTask(list._fetchSells());
        runTask(list._syncAllOrders());
        // One request also shows that no sale of an earlier case was still waiting, which the
        // counts further down rely on.
        ASSERT_EQ(m_fake.requestsTo(kVerdictSellPath).size(), 1u);
        const std::string said = m_shell.messages().back().text;
        EXPECT_THAT(said, HasSubstr(c.words));
        const std::optional<SellModel> sale = runTask(SellController().findSell(id));
        ASSERT_TRUE(sale);
        // Unknown and refused both leave is_sync unset; the list of unknown sales is what tells
        // them apart.
        EXPECT_EQ(synced(id), c.meant == Meant::accepted);
        EXPECT_EQ(list.unknownSells().size(), c.meant == Meant::unknown ? 1u : 0u) << said;

        // With the script gone the fake gives its own answer, which accepts the sale, so a refused
        // one ends synchronised on the second run.
        m_fake.clearScripts();
        // A new page state, so the second run goes by what the store holds and not by what the
        // first page remembers.
        NonSyncPageState again;
        runTask(again._fetchSells());
        runTask(again._syncAllOrders());
        EXPECT_EQ(m_fake.requestsTo(kVerdictSellPath).size(), c.meant == Meant::refused ? 2u : 1u)
            << m_shell.messages().back().text;
        if (c.meant == Meant::refused) {
            const auto posts = m_fake.requestsTo(kVerdictSellPath);
            // The same key on both posts lets a server recognise the second as a repeat of the
            // first.
            EXPECT_EQ(posts[0].header("Idempotency-Key"), posts[1].header("Idempotency-Key"))
                << "the key outlives a refusal";
            EXPECT_TRUE(synced(id));
        }
        if (c.meant == Meant::unknown) {
            EXPECT_THAT(m_shell.messages().back().text, HasSubstr("1 skipped"));
            EXPECT_EQ(m_shell.messages().back().kind, MessageKind::warning);
            // Settled by hand so that the next case's Sync All sees only its own sale.
            ASSERT_TRUE(runTask(StoreSyncMarks::shared().settle(SaleRef{id, sale->invoiceNo}, 5000 + id)));
        }
    }
}

// Only an "id" that can name a sale on the back office makes a success:
// anything else would send a later edit or delete to a sale that cannot
// exist, so it is taken as an answer without an id. The bodies are sent as
// written, so the JSON reader's own kinds (2^63 as unsigned, 1e400 out of
// range) are what is judged.
TEST_F(PostVerdictTest, OnlyAWholeNumberFromOneUpIsTheSaleId) {
    struct Case {
        const char* body;
        std::optional<long long> onlineId; // none: not a success
        const char* words;
    };
    // The ids sit on both sides of the limits: 9223372036854775807 is the largest long long and is
    // kept, one more is not, and 18446744073709551615 would become -1 if cast to long long. 1e400
    // already fails when the body is read, so its words are those of a missing answer.
    const std::vector<Case> cases = {
        {R"({"success":1,"id":9223372036854775808})", std::nullopt, "gave no sale id"},
        {R"({"success":1,"id":18446744073709551615})", std::nullopt, "gave no sale id"},
        {R"({"success":1,"id":-1})", std::nullopt, "gave no sale id"},
        {R"({"success":1,"id":0})", std::nullopt, "gave no sale id"},
        {R"({"success":1,"id":7.5})", std::nullopt, "gave no sale id"},
        {R"({"success":1,"id":"12"})", std::nullopt, "gave no sale id"},
        {R"({"success":1,"id":null})", std::nullopt, "gave no sale id"},
        {R"({"success":1,"id":true})", std::nullopt, "gave no sale id"},
        {R"({"success":1,"id":1e400})", std::nullopt, "no answer from the server"},
        {R"({"success":1,"id":12})", 12, ""},
        {R"({"success":1,"id":9223372036854775807})", 9223372036854775807LL, ""},
    };
    // Posting without a page gives the test the PostOutcome itself, with its kind, reason and id.
    SalePosting posting(SalePoster::service(), StoreSyncMarks::shared());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const long long id = storeOrder(orderSale(2, {orderLine(1, 101, 1, 10)}, 0));
        const std::string invoiceNo = runTask(SellController().findSell(id))->invoiceNo;
        m_fake.script("POST", kVerdictSellPath, FakeReply::text(200, c.body, "application/json"));

        const Json payload = {{"sells", {{"invoice_no", invoiceNo}}}};
        const PostOutcome outcome = runTask(posting.post(SaleRef{id, invoiceNo}, payload, std::nullopt));
        const std::optional<SellModel> stored = runTask(SellController().findSell(id));
        ASSERT_TRUE(stored);
        EXPECT_EQ(outcome.accepted(), c.onlineId.has_value());
        EXPECT_EQ(outcome.onlineId, c.onlineId);
        // The outcome and the stored sale are held to the same optional, so an id that is turned
        // down must not reach the store either.
        EXPECT_EQ(stored->onlineSaleId, c.onlineId);
        EXPECT_EQ(synced(id), c.onlineId.has_value());
        if (!c.onlineId) {
            EXPECT_EQ(outcome.kind, PostOutcome::Kind::unknown);
            EXPECT_THAT(outcome.reason, HasSubstr(c.words));
        }
    }
}

// A taken number is noted with the claim, so the question of "It is on the
// back office" can say so; other unknown answers are not.
TEST(PostVerdictTable, OnlyA409OrATaken422SaysTheNumberIsTaken) {
    // Builds the answer in the shape the verdict expects: the body as it is for 200 and 201, and
    // under "response" in an error map for other statuses. The errors of a 422 therefore lie one
    // level deeper than the server sent them.
    const auto post = [](int status, const Json& body) {
        SellPost sent;
        sent.delivery = SellPost::Delivery::answered;
        sent.status = status;
        sent.answer =
            status == 200 || status == 201
                ? body
                : Json{{"status", "error"}, {"message", "Failed to create/update sell"}, {"response", body}};
        return PostVerdict::of(sent);
    };
    EXPECT_TRUE(post(409, Json::object()).taken);
    EXPECT_TRUE(post(422, {{"errors", {{"invoice_no", {"The invoice no already exists."}}}}}).taken);
    // The field is invoice_no here too, so it is the wording that separates a taken number from a
    // plain refusal.
    EXPECT_FALSE(post(422, {{"errors", {{"invoice_no", {"The invoice no must be a string."}}}}}).taken);
    EXPECT_EQ(post(422, {{"errors", {{"invoice_no", {"The invoice no must be a string."}}}}}).kind,
              PostVerdict::Kind::refused);
    EXPECT_FALSE(post(200, {{"success", 1}}).taken);
    // A success of 1.0 counts like 1, although the boolean true in the table above does not.
    const PostVerdict accepted = post(201, {{"success", 1.0}, {"id", 44}});
    EXPECT_EQ(accepted.kind, PostVerdict::Kind::accepted);
    EXPECT_EQ(accepted.onlineId, 44);
}
