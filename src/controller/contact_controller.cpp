/*
 * Moves contacts between the back office service and the chosen store. Each write to the store
 * passes through columnValues, which turns a contact into a value for each column before the store
 * sees it. An edit goes to the server first and reaches the store only if that call did not throw,
 * while an online creation stores the copy the server sent back and tolerates a local failure. The
 * bulk download hands fetchAllContacts and addContact to the shared MasterData loop as callbacks.
 */
#include "controller/contact_controller.h"

#include "controller/master_data.h"
#include "database/schema/contact_columns.h"
#include "database/stores.h"
#include "helpers/log.h"

#include <stdexcept>

Json ContactController::columnValues(const Contact& contact, bool requireBusinessId) {
    if (!contact.id)
        throw std::runtime_error("Contact has no id");
    if (requireBusinessId && !contact.businessId)
        throw std::runtime_error("Contact " + std::to_string(*contact.id) + " has no business id");
    const Json fields = contact.toJson();
    Json values = Json::object();
    // The loop runs over the columns, not over the JSON fields, so a field without a column of its
    // own is dropped and no column is left without a value.
    for (const ColumnDescription& column : ContactColumns::contacts().columns()) {
        const auto it = fields.find(column.name);
        // A null field counts as missing and gets the fallback for its column's kind; a value that
        // is there keeps its JSON type.
        if (it != fields.end() && !it->is_null())
            values[column.name] = *it;
        else if (column.kind == ColumnKind::Text)
            values[column.name] = "";
        else
            values[column.name] = 0;
    }
    return values;
}

ContactStore& ContactController::store() {
    return Stores::chosen<ContactStore>(m_sqlite, m_mssql);
}

QCoro::Task<std::vector<Contact>> ContactController::getContacts(std::optional<long long> contactId,
                                                                 std::optional<std::string> search) {
    Rows rows = co_await store().getContacts(contactId, std::move(search));
    Json customers = Json::array();
    // A row whose type is absent or null fails this comparison and is dropped. The filter also
    // covers a lookup by id, so the id of a supplier gives an empty list.
    for (Json& row : rows)
        if (row.value("type", Json()) == "customer")
            customers.push_back(std::move(row));
    co_return MasterData::fromRows(customers, &Contact::fromJson);
}

QCoro::Task<std::vector<ContactCardRow>> ContactController::getCustomerCards() {
    co_return co_await store().getCustomerCards();
}

QCoro::Task<ContactFetchResult> ContactController::fetchOnlineContacts(std::string type, std::string name,
                                                                       int page, int perPage) {
    Log::line("📡 Fetching contacts from API... (Page: " + std::to_string(page) +
              ", Per Page: " + std::to_string(perPage) + ")");
    try {
        ContactFetchResult result =
            co_await m_service.fetchContacts(std::move(name), page, perPage, std::move(type));
        Log::line("✅ Successfully fetched " + std::to_string(result.data.size()) + " contacts out of " +
                  std::to_string(result.total) + " total.");
        co_return result;
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching online contacts controller: " + JsonUtil::exceptionText(e));
        // Thrown on after the log line, so that the caller can tell a failed page from an empty
        // one.
        throw;
    }
}

QCoro::Task<Json> ContactController::updateContact(Contact contact) {
    // Both ids first: a contact the store could not take must not change on
    // the server either.
    Json values = columnValues(contact, true);
    // The server gets the contact's own JSON; the zeros and empty texts filled into values are
    // meant for the store alone. If this call throws, the store is not touched.
    co_await m_service.updateOnlineContact(contact.toJson());
    co_return co_await store().updateContact(*contact.id, std::move(values));
}

QCoro::Task<Json> ContactController::addContact(Contact contact) {
    // Only a missing id throws here; a contact without a business id is accepted.
    Json values = columnValues(contact, false);
    co_return co_await store().insertContact(std::move(values));
}

QCoro::Task<Contact> ContactController::addOnlineContact(Json contact) {
    Log::line("📡 Adding contact online...");
    std::optional<std::string> failure;
    std::optional<Contact> created;
    try {
        created = co_await m_service.addOnlineContact(std::move(contact));
        // An id is required from here on, because addContact and the log line below use it. The
        // throw lands in the handler just below and so gets the same log line and prefix as a
        // failed request.
        if (!created->id)
            throw std::runtime_error("Contact has no id");
    } catch (const std::exception& e) {
        failure = JsonUtil::exceptionText(e);
    }
    if (failure) {
        Log::line("❌ Error adding contact online: " + *failure);
        throw std::runtime_error("Failed to add contact: " + *failure);
    }
    // The server holds the contact now; a local refusal must not lose it.
    std::optional<std::string> notStored;
    try {
        const Json status = co_await addContact(*created);
        // The store can refuse with a status map or with an exception; both end up in notStored,
        // and neither reaches the caller.
        if (!MasterData::isSuccess(status))
            notStored = status.value("message", std::string("the store refused it"));
    } catch (const std::exception& e) {
        notStored = JsonUtil::exceptionText(e);
    }
    if (notStored)
        Log::line("⚠️ Contact " + std::to_string(*created->id) +
                  " was created on the server but not stored: " + *notStored);
    else
        Log::line("✅ Successfully added and stored contact: " + created->name);
    co_return std::move(*created);
}

QCoro::Task<std::vector<Contact>> ContactController::fetchAllContacts() {
    ContactFetchResult page = co_await m_service.fetchContacts();
    co_return std::move(page.data);
}

QCoro::Task<DownloadResult> ContactController::getOnlineContacts() {
    // This is a plain function, not a coroutine: both callbacks are moved into download, whose
    // by-value parameters keep them alive while it is suspended. They capture this, so the
    // controller must outlive the download.
    std::function<QCoro::Task<std::vector<Contact>>()> fetch = [this] { return fetchAllContacts(); };
    std::function<QCoro::Task<Json>(Contact)> add = [this](Contact c) { return addContact(std::move(c)); };
    return MasterData::download<Contact>("contacts", std::move(fetch), std::move(add));
}
