#include "controller/sale_posting.h"

#include "api/request_watch.h"
#include "controller/post_verdict.h"
#include "database/claim_gate.h"
#include "helpers/log.h"
#include "model/read_rules.h"

namespace {

// After a definite no: the sale may be sent again.
QCoro::Task<void> releaseClaim(SyncMarks* marks, SaleRef sale) {
    try {
        co_await marks->release(sale);
    } catch (const std::exception& e) {
        // The sale then stays "answer unknown": asked about, never lost.
        Log::line("❌ Could not clear the sent mark of invoice " + sale.invoiceNo + ": " + e.what());
    }
}

PostOutcome closedFirst(const SaleRef& sale) {
    Log::line("⏹️ Invoice " + sale.invoiceNo + " was not sent: the till was closed first.");
    PostOutcome outcome{PostOutcome::Kind::notSent, "the till was closed before it left", std::nullopt};
    outcome.stopped = true;
    return outcome;
}

PostOutcome heldBefore(const SaleRef& sale) {
    Log::line("⏭️ Invoice " + sale.invoiceNo + " was sent and its answer is unknown; not sent again.");
    return PostOutcome{PostOutcome::Kind::held, "sent before, answer unknown", std::nullopt};
}

PostOutcome settledBefore(const SaleRef& sale) {
    Log::line("⏭️ Invoice " + sale.invoiceNo + ": " + SalePosting::unreachableText + "; not sent.");
    return PostOutcome{PostOutcome::Kind::settled, SalePosting::unreachableText, std::nullopt};
}

PostOutcome failedToLeave(const SellPost& sent, const PostVerdict& verdict) {
    Log::line("❌ Failed to post sell. Response: " + sent.answer.dump());
    return PostOutcome{PostOutcome::Kind::notSent, verdict.reason, std::nullopt};
}

// A request that could not be made ready (no credentials, no token) is never
// claimed: the sale's marks alone say what it is.
QCoro::Task<PostOutcome> notReady(SyncMarks* marks, SaleRef sale, std::string failure, bool anyway) {
    std::optional<SyncMarks::Row> row;
    try {
        row = co_await marks->find(sale);
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Sale post marks unreadable: ") + e.what());
    }
    if (row && row->state == SyncMarks::State::settled)
        co_return settledBefore(sale);
    if (row && row->state == SyncMarks::State::unknown && !anyway)
        co_return heldBefore(sale);
    SellPost sent;
    sent.answer = Json{{"status", "error"}, {"message", failure}};
    co_return failedToLeave(sent, PostVerdict::of(sent));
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
    case Kind::held:
        return "Invoice " + invoiceNo +
               " was sent before and its answer is unknown, so it was not sent again; it is listed as "
               "\"answer unknown\" among the unsynchronised sales.";
    case Kind::settled:
        return "Invoice " + invoiceNo + " is stored here only: " + SalePosting::unreachableText +
               ". It is listed as \"answer unknown\" among the unsynchronised sales.";
    case Kind::gone:
        // Another till (or a sync here) has synchronised it: nothing to tell.
        return {};
    }
    return {};
}

std::string SalePosting::sendAnywayQuestion(const std::string& invoiceNo) {
    return "Invoice " + invoiceNo +
           " was sent before and no answer came back, so it may already be on the back office. Check the "
           "back "
           "office for it first: sending it again could record it twice. Send it anyway?";
}

QCoro::Task<PostOutcome> SalePosting::post(SaleRef sale, Json payload, std::optional<long long> onlineId,
                                           bool anyway) {
    // Before anything is claimed: a claim written as the program exits
    // would read "answer unknown" after the restart, though nothing left.
    // From the first close only a post that holds the close begins.
    if (!m_posts->mayBegin(m_holdsExit))
        co_return closedFirst(sale);
    RequestWatch watch;
    std::optional<PostsInFlight::Running> running = m_posts->begin(sale, &watch, m_holdsExit);
    if (!running) {
        Log::line("⏭️ Invoice " + sale.invoiceNo + " is being sent already; not sent again.");
        co_return PostOutcome{PostOutcome::Kind::busy, "a send of it is running", std::nullopt};
    }

    // All the request needs is read before the claim, so that nothing but
    // the claim's own write and the connect lies between the claim and the
    // request's first byte: a till that ends in between leaves "answer
    // unknown" only on a sale whose request was begun.
    SellRequest request = co_await m_poster->prepare(std::move(payload), onlineId);
    if (watch.stopped())
        co_return closedFirst(sale);
    if (!request.ready())
        co_return co_await notReady(m_marks, sale, request.failure, anyway);

    SendClaim claim;
    std::optional<std::string> unrecorded;
    try {
        claim = co_await m_marks->claim(sale, anyway);
    } catch (const ClaimGate::Closed&) {
        // The program's end came first: nothing was recorded.
        co_return closedFirst(sale);
    } catch (const std::exception& e) {
        unrecorded = e.what();
    }
    if (unrecorded) {
        // Without the claim a lost answer could not be told apart later. A
        // claim written but not read back is given back now: nothing left.
        if (ClaimGate::shared().abandon(sale.entry()))
            co_await releaseClaim(m_marks, sale);
        Log::line("❌ Sale not sent, its send could not be recorded: " + *unrecorded);
        co_return PostOutcome{PostOutcome::Kind::notSent,
                              "its send could not be recorded (" + *unrecorded + ")", std::nullopt};
    }
    switch (claim.result) {
    case SendClaim::Result::won:
        break;
    case SendClaim::Result::held:
        co_return heldBefore(sale);
    case SendClaim::Result::settled:
        co_return settledBefore(sale);
    case SendClaim::Result::gone:
        Log::line("⏭️ Invoice " + sale.invoiceNo + " is no longer waiting to be synchronised; not sent.");
        co_return PostOutcome{PostOutcome::Kind::gone, "no longer waiting", std::nullopt};
    }

    // From here this post answers for its claim; the program's end gave it
    // back already when that came first.
    if (!ClaimGate::shared().takeOver(sale.entry()))
        co_return closedFirst(sale);
    if (watch.stopped()) {
        // The till is closing: a claim whose post never left would read
        // "answer unknown" and keep the sale from the next Sync All.
        co_await releaseClaim(m_marks, sale);
        co_return closedFirst(sale);
    }
    const SellPost sent = co_await m_poster->send(std::move(request), claim.key, &watch);
    running->answered();
    const PostVerdict verdict = PostVerdict::of(sent);
    switch (verdict.kind) {
    case PostVerdict::Kind::notSent:
        co_await releaseClaim(m_marks, sale);
        co_return failedToLeave(sent, verdict);
    case PostVerdict::Kind::refused:
        co_await releaseClaim(m_marks, sale);
        Log::line("❌ Failed to post sell. Response: " + sent.answer.dump());
        co_return PostOutcome{PostOutcome::Kind::refused, verdict.reason, std::nullopt};
    case PostVerdict::Kind::unknown: {
        Log::line("❌ Sell sent, answer unknown: " + sent.answer.dump());
        if (verdict.taken) {
            try {
                co_await m_marks->noteTaken(sale);
            } catch (const std::exception& e) {
                Log::line(std::string("⚠️ Could not note the taken number: ") + e.what());
            }
        }
        PostOutcome outcome{PostOutcome::Kind::unknown, verdict.reason, std::nullopt};
        outcome.taken = verdict.taken;
        co_return outcome;
    }
    case PostVerdict::Kind::accepted:
        break;
    }
    if (m_posts->ended()) {
        // The program ends in this turn of its loop: nothing waits for the
        // marks' write any longer. Its request was written, so it stays
        // "answer unknown", to be checked on the back office.
        Log::line("⏹️ Invoice " + sale.invoiceNo +
                  " was taken by the server as the till closed; not marked.");
        co_return PostOutcome{PostOutcome::Kind::unknown, "the till was closed as its answer came",
                              verdict.onlineId};
    }
    Log::line("✅ Sell posted successfully! Response: " + sent.answer.dump());
    const long long onlineSaleId = *verdict.onlineId;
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
