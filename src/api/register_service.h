#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>

// The back office's cash registers: whether one is open at a location,
// opening, the reports of the current and of a past (still open) register,
// and closing. Registers live only on the server.
//
// Every operation first reads the base URL ("Missing API base URL") and the
// token ("Missing API token"); those two errors are thrown. Every later
// failure comes back as {"error": description}.
class RegisterService {
public:
    // {"register_open": true}; {"register_open": false,
    // "cash_returned_to_cash_box": value or null}; {"error", "status"} for a
    // refused query; {"error": description}.
    QCoro::Task<Json> getCurrentRegister(long long locationId);

    // The decoded answer object, {"error": "Failed to create register",
    // "status", "body"}, or {"error": description}.
    QCoro::Task<Json> createRegister(long long locationId, double initialAmount);

    // {"register_open": true, "data": [report map]}, {"register_open": false}
    // or {"error": description}.
    QCoro::Task<Json> openedRegister(long long locationId);
    QCoro::Task<Json> openedPastRegister(long long locationId);

    // The decoded answer object, {"error": "Failed to close register",
    // "status", "body"}, or {"error": description}.
    QCoro::Task<Json> closeRegister(long long locationId, double closingAmount, double cashDeposited,
                                    double balanceRetained, double differenceNoticed);

    // The register report map built from a current-register answer (the
    // current report with 25 keys, or the past report with 16). Throws when a
    // part of the answer cannot be read.
    static Json buildReport(const Json& answer, bool past);

    // A number the server may send as text with thousands commas: the
    // value's text without commas, parsed; 0 when absent or not a number.
    static double lenientNumber(const Json& value);

private:
    QCoro::Task<std::string> baseUrl();
    std::string token();
    QCoro::Task<Json> report(long long locationId, bool past);
    QCoro::Task<Json> postForObject(std::string path, Json body, const char* failure, bool logBody);
};
