#include "controller/sale_posting.h"

#include "helpers/log.h"
#include "model/read_rules.h"
#include "printing/event_gate.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// The sales whose post is running, and who waits for them.
struct PostsInFlight {
    std::set<std::string> running;
    std::map<std::string, std::vector<std::shared_ptr<EventGate>>> waiting;

    static PostsInFlight& instance() {
        static PostsInFlight posts;
        return posts;
    }
};

// Ends the sale's running post when the posting coroutine ends, however.
class RunningPost {
public:
    explicit RunningPost(std::string entry) : m_entry(std::move(entry)) {}
    ~RunningPost() {
        PostsInFlight& posts = PostsInFlight::instance();
        posts.running.erase(m_entry);
        const auto waiters = posts.waiting.find(m_entry);
        if (waiters == posts.waiting.end())
            return;
        std::vector<std::shared_ptr<EventGate>> gates = std::move(waiters->second);
        posts.waiting.erase(waiters);
        for (const auto& gate : gates)
            gate->open(1);
    }
    RunningPost(const RunningPost&) = delete;
    RunningPost& operator=(const RunningPost&) = delete;

private:
    std::string m_entry;
};

std::string textOfValue(const Json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// The first of these keys that the map holds, as text.
std::optional<std::string> said(const Json& map, std::initializer_list<const char*> keys) {
    if (!map.is_object())
        return std::nullopt;
    for (const char* key : keys)
        if (map.contains(key) && !map[key].is_null())
            return textOfValue(map[key]);
    return std::nullopt;
}

// The client's summary, then the server's own words where it gave some.
std::string refusalOf(const Json& answer) {
    if (!answer.is_object())
        return answer.dump();
    std::string reason = said(answer, {"message"}).value_or("");
    std::optional<std::string> detail = said(answer, {"msg", "error"});
    if (!detail)
        detail = said(ReadRules::valueOrNull(answer, "response"), {"msg", "message", "error"});
    if (detail)
        reason += (reason.empty() ? "" : ": ") + *detail;
    return reason.empty() ? answer.dump() : reason;
}

void clearSentMark(SyncMarks& marks, const SaleRef& sale) {
    try {
        marks.clearSent(sale);
    } catch (const std::exception& e) {
        // The sale then stays "answer unknown": asked about, never lost.
        Log::line("❌ Could not clear the sent mark of invoice " + sale.invoiceNo + ": " + e.what());
    }
}

} // namespace

std::string PostOutcome::text(const std::string& invoiceNo) const {
    switch (kind) {
    case Kind::accepted:
        return {};
    case Kind::refused:
        return "Invoice " + invoiceNo + " was not accepted by the server (" + reason +
               "); it stays among the unsynchronised sales.";
    case Kind::notSent:
        return "Invoice " + invoiceNo + " could not be sent: " + reason +
               ". It stays among the unsynchronised sales.";
    case Kind::unknown:
        return "Invoice " + invoiceNo + ": " + reason +
               ". It may already be on the back office; it is listed as \"answer unknown\" among the "
               "unsynchronised sales.";
    case Kind::busy:
        return "Invoice " + invoiceNo + " is being sent already.";
    }
    return {};
}

bool SalePosting::isPosting(const SaleRef& sale) {
    return PostsInFlight::instance().running.count(sale.entry()) > 0;
}

bool SalePosting::anyPosting() {
    return !PostsInFlight::instance().running.empty();
}

QCoro::Task<void> SalePosting::whenIdle(SaleRef sale) {
    const std::string entry = sale.entry();
    while (PostsInFlight::instance().running.count(entry)) {
        auto gate = std::make_shared<EventGate>();
        PostsInFlight::instance().waiting[entry].push_back(gate);
        co_await *gate;
    }
}

QCoro::Task<PostOutcome> SalePosting::post(SaleRef sale, Json payload, std::optional<long long> onlineId) {
    const std::string entry = sale.entry();
    if (!PostsInFlight::instance().running.insert(entry).second) {
        Log::line("⏭️ Invoice " + sale.invoiceNo + " is being sent already; not sent again.");
        co_return PostOutcome{PostOutcome::Kind::busy, "a send of it is running", std::nullopt};
    }
    RunningPost running(entry);

    std::string key;
    try {
        key = m_marks->idempotencyKey(sale, false);
        m_marks->markSent(sale);
    } catch (const std::exception& e) {
        // Without the mark a lost answer could not be told apart later.
        Log::line("❌ Sale not sent, its send could not be recorded: " + std::string(e.what()));
        co_return PostOutcome{PostOutcome::Kind::notSent,
                              std::string("its send could not be recorded (") + e.what() + ")", std::nullopt};
    }

    const SellPost sent = co_await m_poster->post(std::move(payload), onlineId, key);
    const Json& answer = sent.answer;
    if (sent.delivery == SellPost::Delivery::notSent) {
        clearSentMark(*m_marks, sale);
        Log::line("❌ Failed to post sell. Response: " + answer.dump());
        co_return PostOutcome{PostOutcome::Kind::notSent, refusalOf(answer), std::nullopt};
    }
    if (sent.delivery == SellPost::Delivery::noAnswer) {
        Log::line("❌ Sell sent, answer unknown: " + answer.dump());
        co_return PostOutcome{PostOutcome::Kind::unknown,
                              "no answer from the server (" + refusalOf(answer) + ")", std::nullopt};
    }
    if (!answer.is_object() || !ReadRules::flag(answer, "success")) {
        clearSentMark(*m_marks, sale);
        Log::line("❌ Failed to post sell. Response: " + answer.dump());
        co_return PostOutcome{PostOutcome::Kind::refused, refusalOf(answer), std::nullopt};
    }
    Log::line("✅ Sell posted successfully! Response: " + answer.dump());
    const Json id = ReadRules::valueOrNull(answer, "id");
    if (!id.is_number_integer()) {
        // Without the server's id the sale cannot be matched later; its key
        // lets a back office that honours it drop the next send.
        clearSentMark(*m_marks, sale);
        Log::line("❌ Sell posted but the answer has no sale id: " + answer.dump());
        co_return PostOutcome{PostOutcome::Kind::refused, "the answer has no sale id", std::nullopt};
    }
    const long long onlineSaleId = id.get<long long>();
    if (!co_await m_marks->markSynchronised(sale, onlineSaleId)) {
        Log::line("❌ Sell " + sale.invoiceNo + " was taken as " + std::to_string(onlineSaleId) +
                  " but could not be marked synchronised.");
        co_return PostOutcome{PostOutcome::Kind::unknown,
                              "the server took it as sale " + std::to_string(onlineSaleId) +
                                  " but it could not be marked synchronised here",
                              onlineSaleId};
    }
    co_return PostOutcome{PostOutcome::Kind::accepted, {}, onlineSaleId};
}
