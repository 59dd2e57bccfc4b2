/*
 * Decides whether a posted sale was accepted, refused, never sent or left in doubt.
 * PostVerdict::of first builds a readable reason, then settles the deliveries that brought no
 * answer, and only then weighs the status code and the body. The helpers cope with answers of
 * varying shape, where a text may be missing, null, a list or nested under "response". Doubtful
 * cases become unknown rather than refused, because a refused sale is sent again and could be
 * stored twice.
 */
#include "controller/post_verdict.h"

#include "helpers/text_fold.h"
#include "model/read_rules.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace {

// Calling dump() on a string would add quotes and escapes, so strings are taken as they are and
// other kinds as their JSON text.
std::string textOfValue(const Json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// The first of these keys that the map holds, as text.
std::optional<std::string> said(const Json& map, std::initializer_list<const char*> keys) {
    if (!map.is_object())
        return std::nullopt;
    // The order of the keys is their priority, and a key that holds null is passed over for the
    // next one.
    for (const char* key : keys)
        if (map.contains(key) && !map[key].is_null())
            return textOfValue(map[key]);
    return std::nullopt;
}

// A validation answer's field errors: "invoice_no: The invoice no has
// already been taken.; ...".
std::optional<std::string> fieldErrors(const Json& map) {
    const Json errors = ReadRules::valueOrNull(map, "errors");
    if (errors.is_null())
        return std::nullopt;
    if (!errors.is_object())
        return textOfValue(errors);
    std::string text;
    for (auto it = errors.begin(); it != errors.end(); ++it) {
        std::string words;
        // A field may carry one message or a list of them. For example, {"a": ["x", "y"], "b":
        // "z"} becomes "a: x y; b: z".
        if (it->is_array())
            for (const Json& one : *it)
                words += (words.empty() ? "" : " ") + textOfValue(one);
        else
            words = textOfValue(*it);
        text += (text.empty() ? "" : "; ") + it.key() + ": " + words;
    }
    return text;
}

// The client's summary, then the server's own words where it gave some.
std::string reasonOf(const Json& answer) {
    if (!answer.is_object())
        return answer.dump();
    std::string reason = said(answer, {"message"}).value_or("");
    const Json response = ReadRules::valueOrNull(answer, "response");
    std::optional<std::string> detail = said(answer, {"msg", "error"});
    // The nested response is consulted only when the outer answer has neither "msg" nor "error".
    // With message "Failed", a response message "Invalid" and a field error "a: x", the result is
    // "Failed: Invalid (a: x)".
    if (!detail)
        detail = said(response, {"msg", "message", "error"});
    if (detail)
        reason += (reason.empty() ? "" : ": ") + *detail;
    std::optional<std::string> fields = fieldErrors(answer);
    if (!fields)
        fields = fieldErrors(response);
    // Both emptiness tests are evaluated before += changes reason, so the brackets are either both
    // there or both left out.
    if (fields)
        reason += (reason.empty() ? "" : " (") + *fields + (reason.empty() ? "" : ")");
    return reason.empty() ? answer.dump() : reason;
}

// A 422 whose invoice_no error says that the number is in use.
bool saysNumberTaken(const Json& reply) {
    const Json errors = ReadRules::valueOrNull(reply, "errors");
    const Json invoice = ReadRules::valueOrNull(errors, "invoice_no");
    if (invoice.is_null())
        return false;
    // A list is searched as its whole JSON text, so the phrase counts in whichever message it
    // stands.
    const std::string words =
        TextFold::folded(invoice.is_array() || invoice.is_object() ? invoice.dump() : textOfValue(invoice));
    return words.find("taken") != std::string::npos || words.find("already exist") != std::string::npos;
}

bool saysNothing(const Json& answer) {
    // Mere presence counts, even with a null value: {"error": null} says something here, although
    // said would pass over it.
    for (const char* key : {"success", "error", "errors", "message", "msg"})
        if (answer.contains(key))
            return false;
    return true;
}

} // namespace

PostVerdict PostVerdict::of(const SellPost& post) {
    const Json& answer = post.answer;
    PostVerdict verdict;
    // Set before the cases are told apart, since the branches below keep this text, wrap it in a
    // longer one or clear it.
    verdict.reason = reasonOf(answer);
    switch (post.delivery) {
    case SellPost::Delivery::notSent:
        verdict.kind = Kind::notSent;
        return verdict;
    case SellPost::Delivery::noAnswer:
        verdict.kind = Kind::unknown;
        verdict.reason = "no answer from the server (" + verdict.reason + ")";
        return verdict;
    case SellPost::Delivery::answered:
        break;
    }
    if (post.status == 200 || post.status == 201) {
        if (!answer.is_object()) {
            verdict.kind = Kind::refused;
            return verdict;
        }
        if (ReadRules::flag(answer, "success")) {
            // An id that names no sale (a fraction, 0, -1, text, beyond 64
            // bits) would send a later edit or delete nowhere.
            if (const std::optional<long long> id =
                    ReadRules::serverId(ReadRules::valueOrNull(answer, "id"))) {
                verdict.kind = Kind::accepted;
                verdict.onlineId = *id;
                verdict.reason.clear();
            } else {
                // Stored by its own words, but without an id to reach it by.
                verdict.kind = Kind::unknown;
                verdict.reason = "the server took it but gave no sale id (" + answer.dump() + ")";
            }
            return verdict;
        }
        // An object such as {"id": 5} ends here as unknown, because an id alone is not one of the
        // keys that state an outcome. One with a "message" but no success goes on to the refusal
        // below.
        if (saysNothing(answer)) {
            verdict.kind = Kind::unknown;
            verdict.reason = "the server's answer says neither yes nor no (" + answer.dump() + ")";
            return verdict;
        }
        verdict.kind = Kind::refused;
        return verdict;
    }
    const Json reply = ReadRules::valueOrNull(answer, "response");
    // A 409 is enough by itself, while a 422 must also name the invoice number as used; a 422
    // about other fields is a refusal. The number may be taken because an earlier post of this
    // sale got through, hence unknown.
    if (post.status == 409 || (post.status == 422 && saysNumberTaken(reply))) {
        verdict.kind = Kind::unknown;
        verdict.taken = true;
        verdict.reason = "the server says its number is taken (" + std::to_string(post.status) + ": " +
                         verdict.reason + ")";
        return verdict;
    }
    verdict.kind = Kind::refused;
    return verdict;
}
