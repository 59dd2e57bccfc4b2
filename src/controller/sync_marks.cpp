#include "controller/sync_marks.h"

#include "database/stores.h"

std::string SaleRef::entry() const {
    // Local ids of the two store families overlap.
    return std::string(Stores::useSqlServer() ? "mssql:" : "sqlite:") + std::to_string(sellId);
}
