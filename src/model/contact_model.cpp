/*
 * Converts a contact between JSON and its typed members by means of one table that gives each
 * field its key, its rule and a pointer to its member. Reading first sorts the JSON values into
 * table positions, then applies read to each row; writing walks the same table through written.
 * The table and the index of its keys are built on first use and shared by all later calls. A
 * field of an existing kind therefore needs only a table row, while a new rule needs a case in
 * both switches.
 */
#include "model/contact_model.h"

#include "model/read_rules.h"

#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace {

// How a field is read from JSON and written back.
enum class Rule {
    Integer,         // optional; a JSON integer only
    Text,            // optional; JSON text only
    RequiredText,    // must be JSON text
    RequiredInteger, // must be a JSON integer
    BirthDate,       // optional; empty text or unparsable text reads as empty
    Timestamp,       // optional; unparsable text reads as empty
    Lenient,         // optional; the text form parsed as a number, else empty
    Money,           // "0.00" or anything unparsable reads as 0
    Flag,            // true only for the number 1
    AsReceived,      // any JSON value
};

using Member =
    std::variant<std::optional<long long> Contact::*, std::optional<std::string> Contact::*,
                 std::string Contact::*, long long Contact::*, std::optional<DateTime> Contact::*,
                 std::optional<double> Contact::*, double Contact::*, bool Contact::*, Json Contact::*>;

// The rule and the member's type must agree, and the compiler does not check it. Lenient, for
// instance, needs an optional double and Money a plain double; a row that mixes them compiles but
// throws std::bad_variant_access when the field is read or written.
struct Field {
    const char* key;
    Rule rule;
    Member member;
};

// Every field in record order, which is also the order of toJson's keys.
const std::vector<Field>& fields() {
    using C = Contact;
    // A row's place here is also its index in fieldPositions and in fromJson's list of values. The
    // keys are string literals, so views of them stay valid for the whole run.
    static const std::vector<Field> table{
        {"id", Rule::Integer, &C::id},
        {"business_id", Rule::Integer, &C::businessId},
        {"type", Rule::Text, &C::type},
        {"contact_type", Rule::Text, &C::contactType},
        {"supplier_business_name", Rule::Text, &C::supplierBusinessName},
        {"name", Rule::RequiredText, &C::name},
        {"prefix", Rule::Text, &C::prefix},
        {"first_name", Rule::Text, &C::firstName},
        {"middle_name", Rule::Text, &C::middleName},
        {"last_name", Rule::Text, &C::lastName},
        {"email", Rule::Text, &C::email},
        {"contact_id", Rule::Text, &C::contactId},
        {"contact_status", Rule::Text, &C::contactStatus},
        {"tax_number", Rule::Text, &C::taxNumber},
        {"city", Rule::Text, &C::city},
        {"state", Rule::Text, &C::state},
        {"country", Rule::Text, &C::country},
        {"address_line_1", Rule::Text, &C::addressLine1},
        {"address_line_2", Rule::Text, &C::addressLine2},
        {"zip_code", Rule::Text, &C::zipCode},
        {"dob", Rule::BirthDate, &C::dob},
        {"mobile", Rule::Text, &C::mobile},
        {"landline", Rule::Text, &C::landline},
        {"alternate_number", Rule::Text, &C::alternateNumber},
        {"pay_term_number", Rule::Integer, &C::payTermNumber},
        {"pay_term_type", Rule::Text, &C::payTermType},
        {"credit_limit", Rule::Lenient, &C::creditLimit},
        {"created_by", Rule::RequiredInteger, &C::createdBy},
        {"balance", Rule::Money, &C::balance},
        {"total_rp", Rule::Integer, &C::totalRp},
        {"total_rp_used", Rule::Integer, &C::totalRpUsed},
        {"total_rp_expired", Rule::Integer, &C::totalRpExpired},
        {"is_default", Rule::Flag, &C::isDefault},
        {"shipping_address", Rule::Text, &C::shippingAddress},
        {"shipping_custom_field_details", Rule::Text, &C::shippingCustomFieldDetails},
        {"is_export", Rule::Flag, &C::isExport},
        {"export_custom_field_1", Rule::Text, &C::exportCustomField1},
        {"export_custom_field_2", Rule::Text, &C::exportCustomField2},
        {"export_custom_field_3", Rule::Text, &C::exportCustomField3},
        {"export_custom_field_4", Rule::Text, &C::exportCustomField4},
        {"export_custom_field_5", Rule::Text, &C::exportCustomField5},
        {"export_custom_field_6", Rule::Text, &C::exportCustomField6},
        {"position", Rule::Text, &C::position},
        {"customer_group_id", Rule::Integer, &C::customerGroupId},
        {"custom_field1", Rule::Text, &C::customField1},
        {"custom_field2", Rule::Text, &C::customField2},
        {"custom_field3", Rule::Text, &C::customField3},
        {"custom_field4", Rule::Text, &C::customField4},
        {"custom_field5", Rule::Text, &C::customField5},
        {"custom_field6", Rule::Text, &C::customField6},
        {"custom_field7", Rule::Text, &C::customField7},
        {"custom_field8", Rule::Text, &C::customField8},
        {"custom_field9", Rule::Text, &C::customField9},
        {"custom_field10", Rule::Text, &C::customField10},
        {"deleted_at", Rule::Timestamp, &C::deletedAt},
        {"created_at", Rule::Timestamp, &C::createdAt},
        {"updated_at", Rule::Timestamp, &C::updatedAt},
        {"customer_group", Rule::AsReceived, &C::customerGroup},
        {"opening_balance", Rule::Lenient, &C::openingBalance},
        {"opening_balance_paid", Rule::Lenient, &C::openingBalancePaid},
        {"max_transaction_date", Rule::Text, &C::maxTransactionDate},
        {"total_ledger_discount", Rule::Lenient, &C::totalLedgerDiscount},
        {"transaction_date", Rule::Text, &C::transactionDate},
        {"total_purchase", Rule::Lenient, &C::totalPurchase},
        {"purchase_paid", Rule::Lenient, &C::purchasePaid},
        {"total_purchase_return", Rule::Lenient, &C::totalPurchaseReturn},
        {"purchase_return_paid", Rule::Lenient, &C::purchaseReturnPaid},
        {"total_invoice", Rule::Lenient, &C::totalInvoice},
        {"invoice_received", Rule::Money, &C::invoiceReceived},
        {"total_sell_return", Rule::Lenient, &C::totalSellReturn},
        {"sell_return_paid", Rule::Lenient, &C::sellReturnPaid},
        {"purchase_due", Rule::Lenient, &C::purchaseDue},
        {"sell_due", Rule::Lenient, &C::sellDue},
        {"purchase_return_due", Rule::Lenient, &C::purchaseReturnDue},
        {"sell_return_due", Rule::Lenient, &C::sellReturnDue},
    };
    return table;
}

// Takes the member pointer out of the variant for use as c.*as<T>(f.member). T must be exactly the
// type held, as std::get does not convert.
template <typename T> T Contact::*as(const Member& member) {
    return std::get<T Contact::*>(member);
}

// The field's value when present and of the kind, none when absent or null.
template <typename T>
std::optional<T> ofKind(const Field& f, const Json* value, bool (Json::*isKind)() const noexcept,
                        const char* wanted) {
    if (!value)
        return std::nullopt;
    // The kind is checked before get because get converts between number kinds: a real 2.5 asked
    // for as an integer would quietly become 2.
    if (!(value->*isKind)())
        ReadRules::wrongKind(f.key, *value, wanted);
    return value->get<T>();
}

// A value that is not a text is treated as a wrong kind, but a text that does not parse gives an
// empty date without complaint.
std::optional<DateTime> dateTimeOrNone(const Field& f, const Json* value) {
    const auto text = ofKind<std::string>(f, value, &Json::is_string, "a text");
    if (!text)
        return std::nullopt;
    return DateTime::parse(*text);
}

// Reads one field from its value in the record's JSON (null when the key is
// absent or holds null), by the same rules as ReadRules' keyed readers.
void read(Contact& c, const Field& f, const Json* value) {
    // Each case names the member type its rule stands for, which is the pairing the table rows
    // must follow.
    switch (f.rule) {
    case Rule::Integer:
        c.*as<std::optional<long long>>(f.member) =
            ofKind<long long>(f, value, &Json::is_number_integer, "an integer");
        break;
    case Rule::Text:
        c.*as<std::optional<std::string>>(f.member) =
            ofKind<std::string>(f, value, &Json::is_string, "a text");
        break;
    case Rule::RequiredText:
        if (!value)
            throw JsonKindError(std::string("missing required key '") + f.key + "'");
        // The dereference relies on the check above, since ofKind returns an empty optional only
        // for a null pointer.
        c.*as<std::string>(f.member) = *ofKind<std::string>(f, value, &Json::is_string, "a text");
        break;
    case Rule::RequiredInteger:
        if (!value)
            throw JsonKindError(std::string("missing required key '") + f.key + "'");
        c.*as<long long>(f.member) = *ofKind<long long>(f, value, &Json::is_number_integer, "an integer");
        break;
    case Rule::BirthDate:
        // An empty text is passed over before any parsing and the member stays as constructed. A
        // value of another kind, such as a number, still goes on to the kind check.
        if (value && !(value->is_string() && value->get_ref<const std::string&>().empty()))
            c.*as<std::optional<DateTime>>(f.member) = dateTimeOrNone(f, value);
        break;
    case Rule::Timestamp:
        c.*as<std::optional<DateTime>>(f.member) = dateTimeOrNone(f, value);
        break;
    case Rule::Lenient:
        // There is no kind check here: the value is turned to text first, so the number 12.5 and
        // the text "12.5" take the same path.
        if (value)
            c.*as<std::optional<double>>(f.member) = ReadRules::lenientNumber(ReadRules::textForm(value));
        break;
    case Rule::Money:
        // The text "0.00" skips the parse and leaves the member's initial value. Unlike Lenient,
        // this rule has no empty state, so an unreadable amount cannot be told from a real zero
        // later.
        if (value && !(value->is_string() && value->get_ref<const std::string&>() == "0.00"))
            c.*as<double>(f.member) = ReadRules::lenientNumber(ReadRules::textForm(value)).value_or(0);
        break;
    case Rule::Flag:
        // 1 and 1.0 give true; 2, the text "1" and the JSON value true give false, as the last two
        // are not numbers.
        c.*as<bool>(f.member) = value && value->is_number() && value->get<double>() == 1.0;
        break;
    case Rule::AsReceived:
        // An absent key and a null one both end up as a JSON null.
        c.*as<Json>(f.member) = value ? *value : Json();
        break;
    }
}

// The position of each field's key in fields().
const std::unordered_map<std::string_view, size_t>& fieldPositions() {
    // Built once from the table. emplace keeps the first of two equal keys, so a repeated key in
    // the table would leave its second row without a value when reading.
    static const std::unordered_map<std::string_view, size_t> positions = [] {
        std::unordered_map<std::string_view, size_t> map;
        for (size_t i = 0; i < fields().size(); ++i)
            map.emplace(fields()[i].key, i);
        return map;
    }();
    return positions;
}

// The counterpart of read, using the same member types. The original spelling is not kept for
// numbers: a Lenient text "12.50" comes back as the number 12.5.
Json written(const Contact& c, const Field& f) {
    using JsonUtil::orNull;
    switch (f.rule) {
    case Rule::Integer:
        return orNull(c.*as<std::optional<long long>>(f.member));
    case Rule::Text:
        return orNull(c.*as<std::optional<std::string>>(f.member));
    case Rule::RequiredText:
        return c.*as<std::string>(f.member);
    case Rule::RequiredInteger:
        return c.*as<long long>(f.member);
    case Rule::BirthDate:
    case Rule::Timestamp: {
        const auto& date = c.*as<std::optional<DateTime>>(f.member);
        return date ? Json(date->toIso8601()) : Json();
    }
    case Rule::Lenient:
        return orNull(c.*as<std::optional<double>>(f.member));
    case Rule::Money:
        return c.*as<double>(f.member);
    case Rule::Flag:
        // Written as a number because the Flag rule reads only the number 1 as true; a JSON true
        // would come back as false.
        return c.*as<bool>(f.member) ? 1 : 0;
    case Rule::AsReceived:
        return c.*as<Json>(f.member);
    }
    // Reached only by a rule value with no case above.
    return Json();
}

} // namespace

Contact Contact::fromJson(const Json& json) {
    if (!json.is_object())
        throw JsonKindError(std::string("a contact must be an object, not ") + json.type_name());
    // One pass over the record's keys: looking each field up by its key
    // scans the object's keys again for every field, which is where lists of
    // thousands of contacts spent most of their reading time.
    std::vector<const Json*> values(fields().size(), nullptr);
    const auto& positions = fieldPositions();
    // For {"id": 7, "foo": 1, "city": null}, the first slot points at 7, foo has no position and
    // is ignored, and city's slot stays null as if the key were absent. The pointers refer into
    // json, which outlives their use here.
    for (auto it = json.begin(); it != json.end(); ++it) {
        const auto at = positions.find(it.key());
        if (at != positions.end() && !it->is_null())
            values[at->second] = &*it;
    }
    // Every row is read, including those without a value, so that missing required keys are
    // noticed. Rows go in table order: in the example above id is set, then name throws before
    // created_by is looked at. The partly filled contact is dropped with the exception.
    Contact c;
    for (size_t i = 0; i < fields().size(); ++i)
        read(c, fields()[i], values[i]);
    return c;
}

Json Contact::toJson() const {
    Json j = Json::object();
    // Every row is written whatever its value, so an empty optional gives a null under its key and
    // the set of keys is the same for all contacts.
    for (const Field& f : fields())
        j[f.key] = written(*this, f);
    return j;
}
