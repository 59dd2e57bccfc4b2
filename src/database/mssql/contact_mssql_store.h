#pragma once

#include "database/contact_store.h"
#include "database/mssql/contact_mssql.h"

// ContactMSSQL as a contact store: its JSON-text reads become rows.
class ContactMSSQLStore : public ContactStore {
public:
    explicit ContactMSSQLStore(MSSQLConnection& connection) : m_store(connection) {}

    QCoro::Task<Rows> getContacts(std::optional<long long> contactId,
                                  std::optional<std::string> search) override;
    // The collation may match "Customer" too; the exact type is kept here.
    QCoro::Task<std::vector<ContactCardRow>> getCustomerCards() override;
    QCoro::Task<Json> updateContact(long long contactId, Json values) override;
    QCoro::Task<Json> insertContact(Json values) override;

private:
    ContactMSSQL m_store;
};
