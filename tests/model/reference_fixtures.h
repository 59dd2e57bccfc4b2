/*
 * Builds ready-made JSON objects that the record tests hand to the model readers. Every function
 * returns a new object by value, so a test can drop or replace keys in its own copy without
 * touching what another test gets. The values mix the forms the readers have to cope with: numbers
 * held as text, flags as 0 or 1, nulls, and times with and without a zone. Parameters set ids or
 * links between records where a test needs related ones, and their defaults give the plain valid
 * case.
 */
#pragma once

#include "helpers/json.h"

// One valid element of the server's list for each reference-data kind.
namespace ReferenceFixtures {

// The reader is strict here: id, created_at and cmmsn_percent must stay present and well formed,
// or tests that start from this object throw before they reach their own check. Decimals are text
// ("10.00"), flags are the number 1 or 0, and bank_details is an object encoded as JSON text,
// because the reader rejects a real JSON object in that place.
inline Json waiter(long long id = 7) {
    return Json{{"id", id},
                {"user_type", "user"},
                {"surname", "Mr"},
                {"first_name", "Omar"},
                {"last_name", "Haddad"},
                {"username", "omar"},
                {"email", "omar@example.com"},
                {"language", "ar"},
                {"contact_no", nullptr},
                {"address", "Doha"},
                {"business_id", 1},
                {"available_at", nullptr},
                {"paused_at", "2024-05-01 12:00:00"},
                {"max_sales_discount_percent", "10.00"},
                {"allow_login", 1},
                {"status", "active"},
                {"is_enable_service_staff_pin", 1},
                {"service_staff_pin", "4321"},
                {"crm_contact_id", nullptr},
                {"is_cmmsn_agnt", 0},
                {"cmmsn_percent", "0.00"},
                {"selected_contacts", 0},
                {"dob", "1990-02-03"},
                {"gender", "male"},
                {"marital_status", nullptr},
                {"blood_group", nullptr},
                {"contact_number", "+974 5555 0000"},
                {"alt_number", nullptr},
                {"family_number", nullptr},
                {"fb_link", nullptr},
                {"twitter_link", nullptr},
                {"social_media_1", nullptr},
                {"social_media_2", nullptr},
                {"permanent_address", nullptr},
                {"current_address", nullptr},
                {"guardian_name", nullptr},
                {"custom_field_1", nullptr},
                {"custom_field_2", nullptr},
                {"custom_field_3", nullptr},
                {"custom_field_4", nullptr},
                {"bank_details",
                 R"({"account_holder_name":"Omar","account_number":"QA58DOHB00001234567890ABCDEFG"})"},
                {"id_proof_name", "QID"},
                {"id_proof_number", "28763400001"},
                {"deleted_at", nullptr},
                {"created_at", "2023-01-10T08:00:00.000000Z"},
                {"updated_at", "2024-04-30 17:45:10"}};
}

// accounting_default_map goes in as JSON text and the writer leaves it out, so a written location
// has one key fewer than this object. location_id is a text code here and a number is rejected,
// unlike the numeric location_id of table() and locationPriceGroup().
inline Json businessLocation(long long id = 1) {
    return Json{{"id", id},
                {"business_id", 1},
                {"location_id", "BL0001"},
                {"name", "Main Shop"},
                {"landmark", "Near the souq"},
                {"country", "Qatar"},
                {"state", "Doha"},
                {"city", "Doha"},
                {"zip_code", "0000"},
                {"invoice_scheme_id", 1},
                {"sale_invoice_scheme_id", 2},
                {"invoice_layout_id", 1},
                {"sale_invoice_layout_id", 1},
                {"selling_price_group_id", nullptr},
                {"print_receipt_on_invoice", 1},
                {"receipt_printer_type", "browser"},
                {"printer_id", nullptr},
                {"mobile", "+974 4444 0000"},
                {"alternate_number", nullptr},
                {"email", nullptr},
                {"website", nullptr},
                {"featured_products", nullptr},
                {"is_active", 1},
                {"custom_field1", nullptr},
                {"custom_field2", nullptr},
                {"custom_field3", nullptr},
                {"custom_field4", nullptr},
                {"accounting_default_map", R"({"sell":{"payment_account":"1"}})"},
                {"deleted_at", nullptr},
                {"created_at", "2023-01-01 00:00:00"},
                {"updated_at", "2024-01-01 00:00:00"}};
}

// The parameter sets business_location_id; id stays 3, so calls for two locations give two methods
// with the same id.
inline Json paymentMethod(long long location = 1) {
    return Json{{"id", 3},
                {"business_location_id", location},
                {"name", "card"},
                {"label", "Card"},
                {"account_id", 12}};
}

// name and code must stay text, since the reader throws on a number in either.
inline Json expenseCategory(long long id = 4) {
    return Json{{"id", id}, {"name", "Rent"}, {"code", "R1"}};
}

// The empty created_at reads as "no time" and is written back as null; deleted_at gets no such
// leniency and must be null or a real date.
inline Json table(long long id = 9) {
    return Json{{"id", id},
                {"business_id", 1},
                {"location_id", 1},
                {"name", "T-9"},
                {"description", nullptr},
                {"created_by", 2},
                {"deleted_at", nullptr},
                {"created_at", ""},
                {"updated_at", nullptr}};
}

// packing_charge is read as the number 2.5, so it comes back from the writer as "2.5" and not
// "2.5000".
inline Json typeOfService(long long id = 1) {
    return Json{{"id", id},
                {"name", "Dine in"},
                {"description", nullptr},
                {"business_id", 1},
                {"packing_charge", "2.5000"},
                {"packing_charge_type", "fixed"},
                {"enable_custom_fields", 0},
                {"created_at", "2024-01-01T00:00:00.000000Z"},
                {"updated_at", "2024-01-02T00:00:00.000000Z"}};
}

// parent stays a number even for a top entry, since the reader throws on a null parent_id.
// taxonomy(11, 10) gives a child of entry 10. There is no sub_categories key, which reads as an
// empty list.
inline Json taxonomy(long long id = 10, long long parent = 0) {
    return Json{{"id", id},
                {"name", "Drinks"},
                {"business_id", 1},
                {"short_code", nullptr},
                {"parent_id", parent},
                {"created_by", 2},
                {"category_type", "product"},
                {"description", nullptr},
                {"slug", "drinks"},
                {"deleted_at", nullptr},
                {"created_at", "2024-01-01 10:00:00"},
                {"updated_at", "2024-01-01 10:00:00"}};
}

// baseUnit is a Json so that it can be null, and the multiplier follows it: unit(1) has null for
// both, unit(2, 1) has base_unit_id 1 and multiplier "12.0000". Both arms of the choice need their
// Json wrapper; bare nullptr and text would share the type const char*, and the null case would
// become a null string pointer.
inline Json unit(long long id = 1, Json baseUnit = nullptr) {
    return Json{{"id", id},
                {"business_id", 1},
                {"actual_name", "Pieces"},
                {"short_name", "Pc(s)"},
                {"allow_decimal", 0},
                {"base_unit_id", baseUnit},
                {"base_unit_multiplier", baseUnit.is_null() ? Json(nullptr) : Json("12.0000")},
                {"created_by", 2},
                {"created_at", "2024-01-01 10:00:00"},
                {"updated_at", "2024-01-01 10:00:00"},
                {"deleted_at", nullptr}};
}

// description may be null but not a number, and created_by has to be present.
inline Json brand(long long id = 5) {
    return Json{{"id", id},
                {"business_id", 1},
                {"name", "Al Rawabi"},
                {"description", nullptr},
                {"created_by", 2},
                {"created_at", "2024-01-01 10:00:00"},
                {"updated_at", "2024-01-01 10:00:00"},
                {"deleted_at", nullptr}};
}

// created_at only has to be present as text; the reader takes it even when it is no date.
inline Json warranty(long long id = 2) {
    return Json{{"id", id},
                {"business_id", 1},
                {"name", "One year"},
                {"description", nullptr},
                {"duration", 1},
                {"duration_type", "years"},
                {"created_at", "2024-01-01 10:00:00"},
                {"updated_at", "2024-01-01 10:00:00"},
                {"duration_display", "1 Years"}};
}

// price must be a number on the way in: the reader throws on the text "25", which is the form the
// writer gives.
inline Json locationPriceGroup() {
    return Json{{"service_id", 1}, {"location_id", 1}, {"price", 25}};
}

} // namespace ReferenceFixtures
