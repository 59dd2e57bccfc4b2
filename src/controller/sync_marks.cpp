#include "controller/sync_marks.h"

#include "database/stores.h"

std::string SaleRef::entry() const {
    // Local ids of the two store families overlap.
    static const std::string local = "sqlite:";
    static const std::string server = "mssql:";
    return Stores::chosen<const std::string>(local, server) + std::to_string(sellId);
}
