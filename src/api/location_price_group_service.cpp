/*
 * Flattens the types-of-service list into one record per service and location that has a positive
 * price. The work sits in a callback handed to ReferenceFetch::run, which fills a local vector
 * that the coroutine returns once run has been awaited. A service without prices is skipped, while
 * a price map, price or location id of the wrong kind throws JsonKindError.
 */
#include "api/location_price_group_service.h"

#include "api/back_office_call.h"
#include "api/reference_fetch.h"
#include "helpers/log.h"
#include "model/read_rules.h"

QCoro::Task<std::vector<LocationPriceGroup>> LocationPriceGroupService::fetchLocationPriceGroups() {
    std::vector<LocationPriceGroup> out;
    std::function<void(const Json&)> read = [&out](const Json& answer) {
        for (const Json& service : ReferenceFetch::requireDataList(answer)) {
            const Json& object = ReferenceFetch::requireObject(service);
            const long long serviceId = ReadRules::optInt(object, "id").value_or(0);
            Log::line("📦 Type of Service ID: " + std::to_string(serviceId));
            const Json* prices = ReadRules::presentIfObject(object, "location_price_group");
            if (!prices)
                continue;
            if (!prices->is_object())
                throw JsonKindError(std::string("location_price_group is ") + prices->type_name() +
                                    ", not an object");
            for (const auto& [name, value] : prices->items()) {
                if (!value.is_string())
                    throw JsonKindError("the price of location " + name + " is " + value.type_name() +
                                        ", not text");
                // Prices arrive as text. Text that gives no whole number counts as 0 and drops out
                // with the zero and negative prices.
                const long long price = ReadRules::wholeNumber(value.get<std::string>()).value_or(0);
                if (price <= 0)
                    continue;
                // The id is read after the price filter, so a key that is not a whole number
                // raises an error only when its price is positive.
                const auto locationId = ReadRules::wholeNumber(name);
                if (!locationId)
                    throw JsonKindError("location id '" + name + "' is not a whole number");
                out.push_back(LocationPriceGroup{serviceId, *locationId, price});
            }
        }
        Log::line("✅ Successfully fetched " + std::to_string(out.size()) + " location price groups.");
    };
    co_await ReferenceFetch::run(ReferenceFetch::locationPriceGroups, std::move(read));
    co_return out;
}
