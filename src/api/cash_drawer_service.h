#pragma once

#include "helpers/json.h"
#include "model/cash_drawer_model.h"

#include <QCoro/QCoroTask>

// Posts one opening of the cash drawer to the back office.
class CashDrawerService {
public:
    // POST /connector/api/cash-drawer with {"username", "reason",
    // "opening_date", "opening_time"}. {"status": "success", "message":
    // "Cash drawer saved successfully"} for 201 only; otherwise an error
    // status map ("Missing API credentials", "Failed to save cash drawer",
    // "Network error: ..."). Throws when the stored credentials cannot be
    // read and when the base URL is not a valid address.
    QCoro::Task<Json> insertCashDrawer(CashDrawerModel drawer);
};
