#pragma once

#include <string>

class TableDeleteService;

// Which store a controller uses, decided afresh at every call from the
// setting selectedServer: only the exact text "SQL Server" selects the SQL
// Server store; anything else, absent included, the local SQLite store.
namespace Stores {

// The setting as it is now; the local-store value when it is unset.
std::string selectedServer();

bool isSqlServer(const std::string& selected);

// selectedServer() read now, tested with isSqlServer: the one rule that
// decides between the two store families. Store calls go through chosen();
// a stored sale's reference (SaleRef) reads it once, as it is made, and
// keeps that family for the sale's marks.
bool useSqlServer();

// The member of a store family that selectedServer names now.
template <typename Face> Face& chosen(Face& local, Face& server) {
    return useSqlServer() ? server : local;
}

// The table-delete service of the chosen store ("Delete All"); both members
// live for the process.
TableDeleteService& tableDeleteService();

} // namespace Stores
