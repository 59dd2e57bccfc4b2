/*
 * Converts a shop between JSON and its typed fields. Only business_id, location_id and name go
 * through the require readers; the other fields are optional, flags, or the accounting map, which
 * is kept as text. The two directions are not mirror images, because toJson leaves the accounting
 * map out. A new field needs a line in both functions if it is to survive a round trip.
 */
#include "model/business_location_model.h"

#include "model/read_rules.h"

using namespace JsonUtil;
using namespace ReadRules;

BusinessLocation BusinessLocation::fromJson(const Json& json) {
    BusinessLocation b;
    // The shop's own id may be missing, while the business it belongs to may not.
    b.id = optInt(json, "id");
    b.businessId = requireInt(json, "business_id");
    b.locationId = requireString(json, "location_id");
    b.name = requireString(json, "name");
    b.landmark = optString(json, "landmark");
    b.country = optString(json, "country");
    b.state = optString(json, "state");
    b.city = optString(json, "city");
    b.zipCode = optString(json, "zip_code");
    b.invoiceSchemeId = optInt(json, "invoice_scheme_id");
    b.saleInvoiceSchemeId = optInt(json, "sale_invoice_scheme_id");
    b.invoiceLayoutId = optInt(json, "invoice_layout_id");
    b.saleInvoiceLayoutId = optInt(json, "sale_invoice_layout_id");
    b.sellingPriceGroupId = optInt(json, "selling_price_group_id");
    // The result is a plain bool, so an absent flag cannot be told from a false one afterwards;
    // toJson writes it as 1 or 0.
    b.printReceiptOnInvoice = flag(json, "print_receipt_on_invoice");
    b.receiptPrinterType = optString(json, "receipt_printer_type");
    b.printerId = optInt(json, "printer_id");
    b.mobile = optString(json, "mobile");
    b.alternateNumber = optString(json, "alternate_number");
    b.email = optString(json, "email");
    b.website = optString(json, "website");
    b.featuredProducts = optString(json, "featured_products");
    b.isActive = flag(json, "is_active");
    b.customField1 = optString(json, "custom_field1");
    b.customField2 = optString(json, "custom_field2");
    b.customField3 = optString(json, "custom_field3");
    b.customField4 = optString(json, "custom_field4");
    // An object arrives as its JSON text.
    const Json* map = present(json, "accounting_default_map");
    // No value and an empty text both become "{}", the same as the member's default, so the field
    // does not end up as an empty text through either. Anything else is kept in its text form.
    b.accountingDefaultMap =
        (!map || (map->is_string() && map->get<std::string>().empty())) ? "{}" : textForm(map);
    b.deletedAt = optDateTime(json, "deleted_at");
    b.createdAt = optDateTime(json, "created_at");
    b.updatedAt = optDateTime(json, "updated_at");
    return b;
}

Json BusinessLocation::toJson() const {
    // Empty optionals keep their keys. Passing this output back to fromJson gives "{}" for the
    // accounting map, whatever it held before, so code that needs the map must carry it
    // separately.
    return Json{
        {"id", orNull(id)},
        {"business_id", businessId},
        {"location_id", locationId},
        {"name", name},
        {"landmark", orNull(landmark)},
        {"country", orNull(country)},
        {"state", orNull(state)},
        {"city", orNull(city)},
        {"zip_code", orNull(zipCode)},
        {"invoice_scheme_id", orNull(invoiceSchemeId)},
        {"sale_invoice_scheme_id", orNull(saleInvoiceSchemeId)},
        {"invoice_layout_id", orNull(invoiceLayoutId)},
        {"sale_invoice_layout_id", orNull(saleInvoiceLayoutId)},
        {"selling_price_group_id", orNull(sellingPriceGroupId)},
        {"print_receipt_on_invoice", printReceiptOnInvoice ? 1 : 0},
        {"receipt_printer_type", orNull(receiptPrinterType)},
        {"printer_id", orNull(printerId)},
        {"mobile", orNull(mobile)},
        {"alternate_number", orNull(alternateNumber)},
        {"email", orNull(email)},
        {"website", orNull(website)},
        {"featured_products", orNull(featuredProducts)},
        {"is_active", isActive ? 1 : 0},
        {"custom_field1", orNull(customField1)},
        {"custom_field2", orNull(customField2)},
        {"custom_field3", orNull(customField3)},
        {"custom_field4", orNull(customField4)},
        {"deleted_at", dateOrNull(deletedAt)},
        {"created_at", dateOrNull(createdAt)},
        {"updated_at", dateOrNull(updatedAt)},
    };
}
