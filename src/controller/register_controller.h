#pragma once

#include "api/register_service.h"
#include "helpers/json.h"
#include "model/register_model.h"

#include <QCoro/QCoroTask>

#include <vector>

// The close-register dialog's access to registers: the reports of the
// current and of a past register as records, and the closing. Registers live
// only on the server; no store is involved.
class RegisterController {
public:
    explicit RegisterController(RegisterService service = {}) : m_service(service) {}

    // One record per report; an empty list when there is no open register or
    // on any failure (missing credentials and unreadable reports included).
    QCoro::Task<std::vector<RegisterModel>> getOpenedRegister(long long locationId);
    QCoro::Task<std::vector<RegisterModel>> getOpenedPastRegister(long long locationId);

    // The close map: "closingAmount", "cashDeposit", "balanceRetained",
    // "differenceNoticed" (each a real number, written with a fraction:
    // 100.0, not 100) and "locationId" (an integer, 0 when absent). True when
    // the server closed the register.
    QCoro::Task<bool> closeRegister(Json closeMap);

private:
    QCoro::Task<std::vector<RegisterModel>> records(long long locationId, bool past);

    RegisterService m_service;
};
