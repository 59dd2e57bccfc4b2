/*
 * Picks typed values out of a loose JSON map. Three small readers give nothing when a value is
 * missing or of the wrong kind, and fromMap() uses them to decide first whether the map is usable
 * at all. Only the products and the contact are required; each other field can be absent without
 * affecting the rest.
 */
#include "sale/order_edit.h"

#include "helpers/log.h"
#include "model/read_rules.h"

namespace {

// Texts the order screens write as text; an id given as a whole number is
// taken in its decimal form.
std::optional<std::string> text(const Json& map, const char* key) {
    const Json* value = ReadRules::presentIfObject(map, key);
    // A number with a fraction part, even 5.0, is not an integer here and gives none.
    if (value && (value->is_string() || value->is_number_integer()))
        return ReadRules::textForm(value);
    return std::nullopt;
}

std::optional<double> real(const Json& map, const char* key) {
    const Json* value = ReadRules::presentIfObject(map, key);
    // Integers pass too, so 5 and 5.0 both give 5.
    if (value && value->is_number())
        return value->get<double>();
    return std::nullopt;
}

std::optional<long long> whole(const Json& map, const char* key) {
    const Json* value = ReadRules::presentIfObject(map, key);
    if (value && value->is_number_integer())
        return value->get<long long>();
    return std::nullopt;
}

} // namespace

OrderEdit OrderEdit::fromMap(Json map) {
    Json* products = map.contains("products") ? &map["products"] : nullptr;
    const std::optional<long long> contactId = whole(map, "contact_id");
    if (!products || !products->is_array() || !contactId) {
        Log::line("⚠️ Order edit map without a \"products\" list or a whole-number \"contact_id\": "
                  "starting a new sale");
        return {};
    }
    OrderEdit edit;
    // The map is a by-value parameter, so its list can be moved out instead of copied. The keys
    // read below are separate entries and stay intact.
    edit.cart = std::move(*products);
    edit.typeOfServiceId = text(map, "types_of_service_id");
    edit.saleId = text(map, "id");
    edit.discountAmount = real(map, "discount_amount");
    edit.discountType = text(map, "discount_type");
    edit.contactId = *contactId;
    edit.tableId = whole(map, "res_table_id");
    edit.waiterId = whole(map, "res_waiter_id");
    edit.charge = real(map, "charge");
    if (const Json* payments = ReadRules::presentIfObject(map, "payments"); payments && payments->is_array())
        edit.payments = *payments;
    return edit;
}
