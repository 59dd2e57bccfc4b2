/*
 * Turns the register service's JSON answers into records, and the dialog's close map into a typed
 * call. Both paths catch standard exceptions here and log them, so a caller sees only an empty
 * list or false, and the console alone tells a failure from a register that is not open.
 */
#include "controller/register_controller.h"

#include "api/network_utils.h"
#include "helpers/log.h"
#include "model/read_rules.h"

#include <stdexcept>

// Returns the task of records() without being a coroutine itself; the controller must stay alive
// until that task is done, as it works through m_service.
QCoro::Task<std::vector<RegisterModel>> RegisterController::getOpenedRegister(long long locationId) {
    return records(locationId, false);
}

QCoro::Task<std::vector<RegisterModel>> RegisterController::getOpenedPastRegister(long long locationId) {
    return records(locationId, true);
}

QCoro::Task<std::vector<RegisterModel>> RegisterController::records(long long locationId, bool past) {
    std::vector<RegisterModel> registers;
    try {
        Log::line(std::string(past ? "📍 Fetching past register for location: "
                                   : "📍 Fetching register for location: ") +
                  std::to_string(locationId));
        Json answer;
        if (past)
            answer = co_await m_service.openedPastRegister(locationId);
        else
            answer = co_await m_service.openedRegister(locationId);
        Log::line("📦 Register answer: " + answer.dump());
        // Only the JSON value true counts as open; 1 or the text "true" does not.
        const bool open = answer.contains("register_open") && answer["register_open"] == true;
        // Without "data" this is null, neither array nor object, and so ends in the last branch
        // below.
        const Json data = answer.contains("data") ? answer["data"] : Json();
        if (open && data.is_array()) {
            Log::line("✅ Registers found: " + std::to_string(data.size()));
            if (!data.empty())
                Log::line("🧾 First register: " + data[0].dump());
            // An open answer may hold a list of reports or, in the next branch, a single one as a
            // bare object; both end as a list.
            for (const auto& report : data)
                registers.push_back(RegisterModel::fromJson(report));
        } else if (open && data.is_object()) {
            registers.push_back(RegisterModel::fromJson(data));
        } else {
            Log::line("❌ No open registers found.");
        }
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching register: " + NetworkUtils::describe(e));
        // If the third of three reports cannot be read, two records are already in the list; they
        // are dropped so that no partial list is returned.
        registers.clear();
    }
    co_return registers;
}

QCoro::Task<bool> RegisterController::closeRegister(Json closeMap) {
    try {
        const auto amount = [&closeMap](const char* key) {
            const Json& value = ReadRules::require(closeMap, key);
            // The kind is checked first because get<double>() would silently convert an integer
            // such as 100.
            if (!value.is_number_float())
                throw JsonKindError(std::string("'") + key + "' is not a real number");
            return value.get<double>();
        };
        // All amounts are read before the service is called, so a missing or wrong one ends in
        // false with no request made.
        const double closingAmount = amount("closingAmount");
        const double cashDeposit = amount("cashDeposit");
        const double balanceRetained = amount("balanceRetained");
        const double differenceNoticed = amount("differenceNoticed");
        const long long locationId = ReadRules::optInt(closeMap, "locationId").value_or(0);
        Log::line("Saved Location Id " + std::to_string(locationId));
        const Json answer = co_await m_service.closeRegister(locationId, closingAmount, cashDeposit,
                                                             balanceRetained, differenceNoticed);
        Log::line(answer.dump());
        // Success is judged by the lack of an "error" key alone.
        if (answer.contains("error")) {
            Log::line("❌ Error closing register: " + answer["error"].dump());
            co_return false;
        }
        Log::line("✅ Register closed successfully: " + answer.dump());
        co_return true;
    } catch (const std::exception& e) {
        Log::line("❌ Exception: " + NetworkUtils::describe(e));
        co_return false;
    }
}
