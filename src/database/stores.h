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

// selectedServer() read now, tested with isSqlServer. The one place that
// decides between the two store families; callers use chosen().
bool useSqlServer();

// The member of a store family that selectedServer names now.
template <typename Face> Face& chosen(Face& local, Face& server) {
    return useSqlServer() ? server : local;
}

// The table-delete service of the chosen store ("Delete All"); both members
// live for the process.
TableDeleteService& tableDeleteService();

} // namespace Stores
