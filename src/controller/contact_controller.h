#pragma once

#include "api/contact_service.h"
#include "controller/download_result.h"
#include "database/contact_store.h"
#include "database/mssql/contact_mssql_store.h"
#include "database/mssql/mssql_connection.h"
#include "database/sqlite/contact_sqlite.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

// The one door to contacts: customers read from the store that
// selectedServer names at each call, contacts created and edited on the
// server first and then stored, and the server's paged lists.
class ContactController {
public:
    // The stored customers (suppliers and other types are left out): the one
    // with the id, else those matching the search text, else all.
    QCoro::Task<std::vector<Contact>> getContacts(std::optional<long long> contactId = std::nullopt,
                                                  std::optional<std::string> search = std::nullopt);

    // The stored customers with only what a card shows, in stored order.
    QCoro::Task<std::vector<ContactCardRow>> getCustomerCards();

    // One page from the server; errors are logged and thrown on.
    QCoro::Task<ContactFetchResult> fetchOnlineContacts(std::string type, std::string name = {}, int page = 1,
                                                        int perPage = -1);

    // Checks the id and business id, updates the contact on the server, then
    // in the store; the store's status map. Throws before anything is sent
    // when an id is missing, and when the server refuses.
    QCoro::Task<Json> updateContact(Contact contact);

    // Creates the contact on the server and stores the server's copy. A copy
    // the store refuses is reported on the console and still returned, so the
    // sale keeps the contact the server made. Throws "Failed to add contact:
    // " + the cause when the server does not create it or its answer has no id.
    QCoro::Task<Contact> addOnlineContact(Json contact);

    // Stores the contact (replacing one with the same id locally); throws
    // when it has no id.
    QCoro::Task<Json> addContact(Contact contact);

    // Every contact of every type from the server into the store. Never
    // throws: the result says what happened.
    QCoro::Task<DownloadResult> getOnlineContacts();

    // The 54 column values the stores write: absent numbers 0, absent texts
    // "", the birth date as ISO-8601 text. Throws when the id (or, with
    // `requireBusinessId`, the business id) is missing.
    static Json columnValues(const Contact& contact, bool requireBusinessId);

private:
    // Every contact of every type in one page.
    QCoro::Task<std::vector<Contact>> fetchAllContacts();
    // The store that selectedServer names now.
    ContactStore& store();

    ContactMSSQLStore m_mssql{MSSQLConnection::instance()};
    ContactSqlite m_sqlite;
    ContactService m_service;
};
