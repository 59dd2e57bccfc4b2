/*
 * Converts a service-staff user between JSON and WaiterModel. Most fields pass straight through a
 * ReadRules reader on the way in and a null-or-value helper on the way out. The bank details are
 * the exception: they travel as a text that itself holds JSON, which readBankDetails decodes once
 * on reading and toJson and bankDetailsText encode again on writing.
 */
#include "model/waiter_model.h"

#include "helpers/outside_json.h"
#include "model/read_rules.h"

using namespace JsonUtil;
using namespace ReadRules;

namespace {
// The server sends the bank details as JSON text holding an object (or null).
std::optional<Json> readBankDetails(const Json& json) {
    const Json* v = present(json, "bank_details");
    if (!v)
        return std::nullopt;
    // An object nested directly in the record is refused too; the details must be wrapped in a
    // text.
    if (!v->is_string())
        wrongKind("bank_details", *v, "a text");
    // The parse reports bad text through a discarded value, which has to be tested before the
    // value is used as JSON.
    Json decoded = JsonUtil::parseOutsideOrDiscard(v->get<std::string>());
    if (decoded.is_discarded())
        throw JsonKindError("key 'bank_details' holds no JSON");
    // The text "null" is valid JSON and means no details. This test must come before the object
    // test, which would otherwise refuse it.
    if (decoded.is_null())
        return std::nullopt;
    // Valid JSON of another kind, such as the text "[1]" or "5", ends here. Whatever is returned
    // is therefore an object, which is the rule the field keeps.
    if (!decoded.is_object())
        throw JsonKindError("key 'bank_details' holds no JSON object");
    return decoded;
}
} // namespace

WaiterModel WaiterModel::fromJson(const Json& json) {
    WaiterModel w;
    // The fields are read one after another and a thrown error leaves no partly filled waiter
    // behind, as w is local. The require readers mark what a waiter cannot do without; the opt
    // readers leave their field empty.
    w.id = requireInt(json, "id");
    w.userType = requireString(json, "user_type");
    w.surname = optString(json, "surname");
    w.firstName = requireString(json, "first_name");
    w.lastName = optString(json, "last_name");
    w.username = requireString(json, "username");
    w.email = requireString(json, "email");
    // The fallback equals the field's default in the struct; change both together.
    w.language = textOr(json, "language", "en");
    w.contactNo = optString(json, "contact_no");
    w.address = optString(json, "address");
    w.businessId = requireInt(json, "business_id");
    w.availableAt = optDateTime(json, "available_at");
    w.pausedAt = optDateTime(json, "paused_at");
    // This percentage may be missing, and none stays distinct from 0. The commission percentage
    // below is required.
    w.maxSalesDiscountPercent = optTextFormNumber(json, "max_sales_discount_percent");
    w.allowLogin = flag(json, "allow_login");
    w.status = requireString(json, "status");
    w.isEnableServiceStaffPin = flag(json, "is_enable_service_staff_pin");
    w.serviceStaffPin = optString(json, "service_staff_pin");
    w.crmContactId = optInt(json, "crm_contact_id");
    w.isCmmsnAgnt = flag(json, "is_cmmsn_agnt");
    w.cmmsnPercent = requireTextFormNumber(json, "cmmsn_percent");
    w.selectedContacts = requireInt(json, "selected_contacts");
    w.dob = optDateTime(json, "dob");
    w.gender = optString(json, "gender");
    w.maritalStatus = optString(json, "marital_status");
    w.bloodGroup = optString(json, "blood_group");
    w.contactNumber = optString(json, "contact_number");
    w.altNumber = optString(json, "alt_number");
    w.familyNumber = optString(json, "family_number");
    w.fbLink = optString(json, "fb_link");
    w.twitterLink = optString(json, "twitter_link");
    w.socialMedia1 = optString(json, "social_media_1");
    w.socialMedia2 = optString(json, "social_media_2");
    w.permanentAddress = optString(json, "permanent_address");
    w.currentAddress = optString(json, "current_address");
    w.guardianName = optString(json, "guardian_name");
    w.customField1 = optString(json, "custom_field_1");
    w.customField2 = optString(json, "custom_field_2");
    w.customField3 = optString(json, "custom_field_3");
    w.customField4 = optString(json, "custom_field_4");
    // Can throw for a malformed text, so broken bank details refuse the whole waiter.
    w.bankDetails = readBankDetails(json);
    w.idProofName = optString(json, "id_proof_name");
    w.idProofNumber = optString(json, "id_proof_number");
    w.deletedAt = optDateTime(json, "deleted_at");
    w.createdAt = dateTime(json, "created_at");
    w.updatedAt = dateTime(json, "updated_at");
    return w;
}

std::string WaiterModel::bankDetailsText() const {
    // Gives the four letters null when nothing is set, which readBankDetails turns back into none.
    return bankDetails ? bankDetails->dump() : "null";
}

// Flags are written as 1 or 0 and absent optionals as null, so the set of keys is the same for any
// waiter.
Json WaiterModel::toJson() const {
    // bank_details is dumped to a text first, because readBankDetails refuses a bare object:
    // details of {"a":1} leave as the text "{\"a\":1}". With no details a real JSON null is
    // written, unlike the text from bankDetailsText.
    return Json{
        {"id", id},
        {"user_type", userType},
        {"surname", orNull(surname)},
        {"first_name", firstName},
        {"last_name", orNull(lastName)},
        {"username", username},
        {"email", email},
        {"language", language},
        {"contact_no", orNull(contactNo)},
        {"address", orNull(address)},
        {"business_id", businessId},
        {"available_at", dateOrNull(availableAt)},
        {"paused_at", dateOrNull(pausedAt)},
        {"max_sales_discount_percent", orNull(maxSalesDiscountPercent)},
        {"allow_login", allowLogin ? 1 : 0},
        {"status", status},
        {"is_enable_service_staff_pin", isEnableServiceStaffPin ? 1 : 0},
        {"service_staff_pin", orNull(serviceStaffPin)},
        {"crm_contact_id", orNull(crmContactId)},
        {"is_cmmsn_agnt", isCmmsnAgnt ? 1 : 0},
        {"cmmsn_percent", cmmsnPercent},
        {"selected_contacts", selectedContacts},
        {"dob", dateOrNull(dob)},
        {"gender", orNull(gender)},
        {"marital_status", orNull(maritalStatus)},
        {"blood_group", orNull(bloodGroup)},
        {"contact_number", orNull(contactNumber)},
        {"alt_number", orNull(altNumber)},
        {"family_number", orNull(familyNumber)},
        {"fb_link", orNull(fbLink)},
        {"twitter_link", orNull(twitterLink)},
        {"social_media_1", orNull(socialMedia1)},
        {"social_media_2", orNull(socialMedia2)},
        {"permanent_address", orNull(permanentAddress)},
        {"current_address", orNull(currentAddress)},
        {"guardian_name", orNull(guardianName)},
        {"custom_field_1", orNull(customField1)},
        {"custom_field_2", orNull(customField2)},
        {"custom_field_3", orNull(customField3)},
        {"custom_field_4", orNull(customField4)},
        {"bank_details", bankDetails ? Json(bankDetails->dump()) : Json(nullptr)},
        {"id_proof_name", orNull(idProofName)},
        {"id_proof_number", orNull(idProofNumber)},
        {"deleted_at", dateOrNull(deletedAt)},
        {"created_at", createdAt.toIso8601()},
        {"updated_at", updatedAt.toIso8601()},
    };
}
