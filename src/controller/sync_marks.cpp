#include "controller/sync_marks.h"

std::string SaleRef::entry() const {
    // Local ids of the two store families overlap.
    return std::string(onSqlServer ? "mssql:" : "sqlite:") + std::to_string(sellId);
}
