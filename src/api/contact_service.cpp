/*
 * Turns four contact operations into BackOfficeRequest values and runs them through
 * BackOfficeCall::run. A method fills in the path, the message prefixes and, where needed, the
 * body and accepted statuses, then passes a read callback that decodes the answer. Where there is
 * a result, the callback writes it into a local of the suspended coroutine, which is returned
 * after the await. Adding and updating share contactOf to unpack the answer, and the update builds
 * its path from the contact's own id before the body is moved away.
 */
#include "api/contact_service.h"

#include "api/back_office_call.h"
#include "api/query_string.h"
#include "helpers/log.h"
#include "model/read_rules.h"

#include <stdexcept>

namespace {

const std::string contactPath = "/public/connector/api/contactapi";

// The created or updated contact under the answer's "data".
Contact contactOf(const HttpResponse& response) {
    const Json answer = BackOfficeCall::decodeObject(response);
    // Looked up with find so that a missing "data" is raised as a JsonKindError and does not reach
    // Contact::fromJson.
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_object())
        throw JsonKindError("the answer's 'data' is not an object");
    return Contact::fromJson(*data);
}

// The id of an update as path text. Only a whole number goes into the path,
// so a crafted id cannot point the request elsewhere.
std::string updateId(const Json& contact) {
    const auto id = contact.find("id");
    if (id == contact.end() || id->is_null())
        throw std::runtime_error("Missing contact ID for update");
    // An id of 57 becomes the text "57", and the update's path then ends in "/57".
    if (const auto whole = ReadRules::wholeNumberOf(*id))
        return std::to_string(*whole);
    // dump keeps the JSON form, so a text id appears in the message with its quotes.
    throw std::runtime_error("Invalid contact ID for update: " + id->dump());
}

} // namespace

QCoro::Task<ContactFetchResult> ContactService::fetchContacts(std::string name, int page, int perPage,
                                                              std::string type) {
    QueryString query;
    query.add("per_page", perPage).add("page", page).add("name", name).add("type", type);
    BackOfficeRequest request;
    request.path = query.after(contactPath);
    request.requestLine = "Fetching contacts from: ";
    request.innerPrefix = "Failed to fetch contacts: ";
    request.outerPrefix = "Error fetching contacts: ";
    ContactFetchResult result;
    std::function<void(const HttpResponse&)> read = [&result](const HttpResponse& response) {
        const Json answer = BackOfficeCall::decodeObject(response);
        // A null pointer here leaves the list empty and is not an error.
        if (const Json* data = ReadRules::presentIfObject(answer, "data")) {
            if (!data->is_array())
                throw JsonKindError(std::string("the answer's 'data' is ") + data->type_name() +
                                    ", not a list");
            for (const Json& entry : *data) {
                if (!entry.is_object())
                    throw JsonKindError(std::string("a contact is ") + entry.type_name() + ", not an object");
                result.data.push_back(Contact::fromJson(entry));
            }
        }
        // The page length is the fallback and has to be set before "meta" is read, which may
        // replace it: 20 entries with a total of 135 give 135, and 20 without a total give 20.
        result.total = static_cast<long long>(result.data.size());
        if (const Json* meta = ReadRules::presentIfObject(answer, "meta")) {
            if (!meta->is_object())
                throw JsonKindError(std::string("the answer's 'meta' is ") + meta->type_name() +
                                    ", not an object");
            if (const auto total = ReadRules::optInt(*meta, "total"))
                result.total = *total;
        }
    };
    co_await BackOfficeCall::run(std::move(request), std::move(read));
    co_return result;
}

QCoro::Task<Contact> ContactService::addOnlineContact(Json contact) {
    BackOfficeRequest request;
    request.method = HttpClient::Method::Post;
    request.path = contactPath;
    request.body = std::move(contact);
    request.accepted = {200, 201};
    request.replyLine = "contact adding response body: ";
    request.innerPrefix = "Failed to add contact: ";
    request.outerPrefix = "Error adding contact: ";
    std::optional<Contact> result;
    std::function<void(const HttpResponse&)> read = [&result](const HttpResponse& response) {
        result = contactOf(response);
    };
    co_await BackOfficeCall::run(std::move(request), std::move(read));
    // The dereference relies on run having called read before it returns normally; a failure
    // leaves by exception and skips this line.
    co_return std::move(*result);
}

QCoro::Task<Contact> ContactService::updateOnlineContact(Json contact) {
    // Read before contact is moved into the request. Text is logged as it stands, other kinds as
    // their JSON dump.
    const auto details = contact.find("shipping_custom_field_details");
    Log::line("in api service " + (details == contact.end() ? std::string("null")
                                   : details->is_string()   ? details->get<std::string>()
                                                            : details->dump()));
    BackOfficeRequest request;
    request.method = HttpClient::Method::Put;
    // A missing id is reported once the credentials are known to be there.
    std::optional<std::string> idError;
    // The id has to be read here, since the request body takes over contact further down. The
    // error text is only stored, and precheck throws it when it is called.
    try {
        request.path = contactPath + "/" + updateId(contact);
    } catch (const std::exception& e) {
        idError = e.what();
    }
    request.precheck = [idError] {
        if (idError)
            throw std::runtime_error(*idError);
    };
    request.body = std::move(contact);
    request.accepted = {200, 201};
    request.replyLine = "Contact updating response body: ";
    request.innerPrefix = "Update failed: ";
    request.outerPrefix = "Error during contact update: ";
    std::optional<Contact> result;
    std::function<void(const HttpResponse&)> read = [&result](const HttpResponse& response) {
        result = contactOf(response);
    };
    co_await BackOfficeCall::run(std::move(request), std::move(read));
    co_return std::move(*result);
}

QCoro::Task<bool> ContactService::addPaymentForContact(Json payment) {
    BackOfficeRequest request;
    request.method = HttpClient::Method::Post;
    request.path = contactPath + "-payment";
    request.body = std::move(payment);
    request.accepted = {200, 201};
    request.innerPrefix = "Failed to process payment: ";
    request.outerPrefix = "Error processing payment: ";
    std::function<void(const HttpResponse&)> read = [](const HttpResponse& response) {
        // The decoded value is dropped; the call lets a decoding failure count as a failed
        // payment.
        BackOfficeCall::decodeObject(response);
    };
    co_await BackOfficeCall::run(std::move(request), std::move(read));
    co_return true;
}
