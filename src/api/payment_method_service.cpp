/*
 * Collects the payment methods nested in each business location into one flat list. The callback
 * given to ReferenceFetch::run fills a local vector, which is returned after run has been awaited.
 * A location without methods is skipped; a "payment_methods" of another kind than a list throws.
 */
#include "api/payment_method_service.h"

#include "api/back_office_call.h"
#include "api/reference_fetch.h"
#include "helpers/log.h"
#include "model/read_rules.h"

QCoro::Task<std::vector<PaymentMethod>> PaymentMethodService::fetchPaymentMethods() {
    std::vector<PaymentMethod> out;
    std::function<void(const Json&)> read = [&out](const Json& answer) {
        for (const Json& location : ReferenceFetch::requireDataList(answer)) {
            const Json& object = ReferenceFetch::requireObject(location);
            const long long id = ReadRules::optInt(object, "id").value_or(0);
            Log::line("📍 Business Location ID: " + std::to_string(id));
            const Json* methods = ReadRules::presentIfObject(object, "payment_methods");
            if (!methods)
                continue;
            if (!methods->is_array())
                throw JsonKindError(std::string("payment_methods is ") + methods->type_name() +
                                    ", not a list");
            for (const Json& method : *methods) {
                // The answer is const, so the method is copied before the location's id is written
                // into it. That must happen before fromJson, and it replaces a
                // "business_location_id" the method already had.
                Json entry = ReferenceFetch::requireObject(method);
                entry["business_location_id"] = id;
                out.push_back(PaymentMethod::fromJson(entry));
            }
        }
        Log::line("✅ Successfully fetched " + std::to_string(out.size()) + " payment methods.");
    };
    co_await ReferenceFetch::run(ReferenceFetch::paymentMethods, std::move(read));
    co_return out;
}
