/*
 * Builds the SQL for the Contacts table and runs it on the shared connection. The reads assemble a
 * statement with bound values and leave running it, and its failures, to MssqlStatements::read.
 * The writes are coroutines of their own: they test the connection, build their column list from
 * the contact schema, await the statement and turn an exception into an error map.
 */
#include "database/mssql/contact_mssql.h"

#include "database/mssql/mssql_statements.h"
#include "database/schema/contact_columns.h"
#include "helpers/log.h"

QCoro::Task<std::string> ContactMSSQL::getContacts(std::optional<long long> contactId,
                                                   std::optional<std::string> search) {
    MssqlStatement statement{"SELECT * FROM Contacts", {}};
    // The id wins: when both arguments are given, the search text is ignored. An empty search text
    // counts as no search, which leaves the statement without a WHERE.
    if (contactId) {
        statement.sql += " WHERE id = ?";
        statement.args.emplace_back(*contactId);
    } else if (search && !search->empty()) {
        statement.sql += " WHERE mobile LIKE ? OR first_name LIKE ? OR middle_name LIKE ? OR last_name LIKE ?"
                         " OR name LIKE ?";
        // One copy of the pattern for each of the five placeholders above; the two counts must
        // change together. Searching "ann" binds "%ann%" five times, so "Joanna" matches wherever
        // the collation ignores or agrees on case.
        statement.args.assign(5, Json("%" + *search + "%"));
    }
    MssqlStatements::ReadTexts texts;
    texts.errorPrefix = "❌ Error while fetching data: ";
    return MssqlStatements::read(m_connection, std::move(statement), std::move(texts));
}

QCoro::Task<std::string> ContactMSSQL::getCustomerCards() {
    MssqlStatement statement{"SELECT id, name, mobile, type FROM Contacts WHERE type = ?", {Json("customer")}};
    MssqlStatements::ReadTexts texts;
    texts.errorPrefix = "❌ Error while fetching data: ";
    return MssqlStatements::read(m_connection, std::move(statement), std::move(texts));
}

QCoro::Task<Json> ContactMSSQL::updateContact(long long contactId, Json values) {
    if (!m_connection.isConnected())
        co_return MssqlStatements::notConnected();
    try {
        Log::line("📌 Updating Contact with ID: " + std::to_string(contactId));
        std::string set;
        SqlArgs args;
        // The column names put into the statement text come from the schema's cells, while the
        // values travel as bound arguments.
        for (const MssqlCell& cell : MssqlStatements::cells(ContactColumns::contacts(), values)) {
            // The id names the row to change and is bound in the WHERE below, so it must not be
            // set as well.
            if (cell.column == "id")
                continue;
            // Text and argument grow in step, which keeps placeholders and values in the same
            // order. Cells for name and mobile give "name = ?, mobile = ?" with two arguments.
            set += (set.empty() ? "" : ", ") + cell.column + " = ?";
            args.push_back(*cell.value);
        }
        // Added after the loop because the WHERE placeholder is the last one in the statement.
        args.emplace_back(contactId);
        co_await m_connection.statement("UPDATE Contacts SET " + set + " WHERE id = ?", std::move(args));
        Log::line("✅ Contact Updated Successfully");
        co_return MssqlStatements::status("success", "Contact updated successfully");
    } catch (const std::exception& e) {
        // MSSQLError is a std::exception, so a refused statement ends here and its cleaned text
        // follows the prefix in the message.
        co_return MssqlStatements::status("error",
                                          std::string("❌ Error while updating contact: ") + e.what());
    }
}

QCoro::Task<Json> ContactMSSQL::insertContact(Json values) {
    if (!m_connection.isConnected())
        co_return MssqlStatements::notConnected();
    try {
        Log::line("📌 Inserting Contact...");
        // Carries both the SQL text and its arguments, built together from the same cells.
        const MssqlStatement statement =
            MssqlStatements::insert("Contacts", MssqlStatements::cells(ContactColumns::contacts(), values));
        co_await m_connection.statement(statement.sql, statement.args);
        Log::line("✅ Contact Inserted Successfully");
        co_return MssqlStatements::status("success", "Contact inserted successfully");
    } catch (const std::exception& e) {
        co_return MssqlStatements::status("error",
                                          std::string("❌ Error while inserting contact: ") + e.what());
    }
}
