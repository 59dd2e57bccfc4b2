/*
 * Names a sale by store family and id, ignoring its invoice number.
 */
#include "controller/sync_marks.h"

#include "database/claim_gate.h"

std::string SaleRef::entry() const {
    return ClaimGate::claimName(onSqlServer, sellId);
}
