/*
 * Describes, kind by kind, which table an insert writes, which columns it fills from which record
 * members, and which columns a read compares with its argument. Each function builds its
 * description once, on the first call, and returns a reference to that same object, valid until
 * the program ends. Building it checks the names against the local schema, so a misspelt table or
 * column compiles but throws std::logic_error when that kind is first used. A later row() call
 * reads the record through the stored functions and then resolves stamped and NULL columns.
 */
#include "database/schema/reference_columns.h"

namespace ReferenceColumns {

using namespace RecordCells;

namespace {
// A name the SQL Server store keeps as base64.
template <typename R> Column<R> encodedName(std::string R::*member) {
    // Spelled out because field() sets nothing but the column's name and could not carry the
    // base64 mark. The function still returns the plain text: the row is shared by both store
    // families, and encoding it here would change what the local store keeps too.
    return {ColumnDescription{.name = "name", .base64OnServer = true},
            [member](const R& r) { return cell(r.*member); }};
}
} // namespace

// Both timestamps are read from the record here, unlike the kinds that stamp them at the write, so
// the clock is never asked for a waiter's row. The staff PIN column stays in the list so that the
// row holds an explicit NULL for it, whatever the record carries.
const ReferenceTable<WaiterModel>& waiters() {
    using W = WaiterModel;
    // The type of each member picks the cell() overload that converts it: a bool becomes 1 or 0,
    // and an empty optional becomes NULL. A plain int member would not compile, because it
    // converts equally well to long long, double and bool; use long long in the record. To add a
    // column, add it to the local schema as well, or this construction throws.
    static const ReferenceTable<W> table{
        {ReferenceKind::Waiter, "waiters", "Waiter", {"id"}},
        {
            field("id", &W::id),
            field("user_type", &W::userType),
            field("surname", &W::surname),
            field("first_name", &W::firstName),
            field("last_name", &W::lastName),
            field("username", &W::username),
            field("email", &W::email),
            field("language", &W::language),
            field("contact_no", &W::contactNo),
            field("address", &W::address),
            field("business_id", &W::businessId),
            field("available_at", &W::availableAt),
            field("paused_at", &W::pausedAt),
            field("max_sales_discount_percent", &W::maxSalesDiscountPercent),
            field("allow_login", &W::allowLogin),
            field("status", &W::status),
            field("is_enable_service_staff_pin", &W::isEnableServiceStaffPin),
            // Nothing reads the staff PIN back, so it is never kept.
            neverKept<W>("service_staff_pin"),
            field("crm_contact_id", &W::crmContactId),
            field("is_cmmsn_agnt", &W::isCmmsnAgnt),
            field("cmmsn_percent", &W::cmmsnPercent),
            field("selected_contacts", &W::selectedContacts),
            field("dob", &W::dob),
            field("gender", &W::gender),
            field("marital_status", &W::maritalStatus),
            field("blood_group", &W::bloodGroup),
            field("contact_number", &W::contactNumber),
            field("alt_number", &W::altNumber),
            field("family_number", &W::familyNumber),
            field("fb_link", &W::fbLink),
            field("twitter_link", &W::twitterLink),
            field("social_media_1", &W::socialMedia1),
            field("social_media_2", &W::socialMedia2),
            field("permanent_address", &W::permanentAddress),
            field("current_address", &W::currentAddress),
            field("guardian_name", &W::guardianName),
            field("custom_field_1", &W::customField1),
            field("custom_field_2", &W::customField2),
            field("custom_field_3", &W::customField3),
            field("custom_field_4", &W::customField4),
            // JSON text; a waiter without bank details keeps the text "null".
            {ColumnDescription{"bank_details"}, [](const W& w) { return Json(w.bankDetailsText()); }},
            field("id_proof_name", &W::idProofName),
            field("id_proof_number", &W::idProofNumber),
            field("deleted_at", &W::deletedAt),
            field("created_at", &W::createdAt),
            field("updated_at", &W::updatedAt),
        }};
    return table;
}

// A read compares its argument with id, not with the separate location_id column. The custom field
// columns have no underscore before the number (custom_field1), while those of waiters do
// (custom_field_1); each must be spelled as in its own table. The name alone is marked for base64,
// so the other texts, such as landmark and city, are written as they are on both databases.
const ReferenceTable<BusinessLocation>& businessLocations() {
    using B = BusinessLocation;
    // The three dates are not written: a stored location has none.
    static const ReferenceTable<B> table{
        {ReferenceKind::BusinessLocation, "BusinessLocations", "Business Location", {"id"}},
        {
            field("id", &B::id),
            field("business_id", &B::businessId),
            field("location_id", &B::locationId),
            encodedName(&B::name),
            field("landmark", &B::landmark),
            field("country", &B::country),
            field("state", &B::state),
            field("city", &B::city),
            field("zip_code", &B::zipCode),
            field("invoice_scheme_id", &B::invoiceSchemeId),
            field("sale_invoice_scheme_id", &B::saleInvoiceSchemeId),
            field("invoice_layout_id", &B::invoiceLayoutId),
            field("sale_invoice_layout_id", &B::saleInvoiceLayoutId),
            field("selling_price_group_id", &B::sellingPriceGroupId),
            field("print_receipt_on_invoice", &B::printReceiptOnInvoice),
            field("receipt_printer_type", &B::receiptPrinterType),
            field("printer_id", &B::printerId),
            field("mobile", &B::mobile),
            field("alternate_number", &B::alternateNumber),
            field("email", &B::email),
            field("website", &B::website),
            field("featured_products", &B::featuredProducts),
            field("is_active", &B::isActive),
            field("custom_field1", &B::customField1),
            field("custom_field2", &B::customField2),
            field("custom_field3", &B::customField3),
            field("custom_field4", &B::customField4),
            field("accounting_default_map", &B::accountingDefaultMap),
        }};
    return table;
}

// The read's argument is a business location's id, so one read can return several methods, all
// those of that location. As no column here identifies a single method, a row cannot be found
// again by an id taken from the record.
const ReferenceTable<PaymentMethod>& paymentMethods() {
    using P = PaymentMethod;
    // No id: the store generates one, so every insert adds a row.
    static const ReferenceTable<P> table{
        {ReferenceKind::PaymentMethod, "PaymentMethods", "Payment Method", {"business_location_id"}},
        {
            field("business_location_id", &P::businessLocationId),
            field("name", &P::name),
            field("label", &P::label),
            field("account_id", &P::accountId),
        }};
    return table;
}

// The record's own id is written, so the id the category arrived with is the one stored. Nothing
// is stamped, and the row holds these three columns alone.
const ReferenceTable<ExpenseCategory>& expenseCategories() {
    using E = ExpenseCategory;
    // The empty last list is the read filter: a read of this kind takes no argument and compares
    // no column, so a caller that wants one category has to pick it from the result.
    static const ReferenceTable<E> table{
        {ReferenceKind::ExpenseCategory, "expense_categories", "Expense Category", {}},
        {
            field("id", &E::id),
            field("name", &E::name),
            field("code", &E::code),
        }};
    return table;
}

// A read looks a table up by its own id; location_id is stored but is not compared. A missing
// description is written as empty text, so code that looks for tables without one must test for ""
// and not for NULL.
const ReferenceTable<TableModel>& tables() {
    using T = TableModel;
    // Any column of the schema that is not listed here is absent from the row, so an insert leaves
    // it to the database's default instead of setting it to NULL.
    static const ReferenceTable<T> table{{ReferenceKind::Table, "tables", "Table", {"id"}},
                                         {
                                             field("id", &T::id),
                                             field("business_id", &T::businessId),
                                             field("location_id", &T::locationId),
                                             field("name", &T::name),
                                             emptyWhenAbsent("description", &T::description),
                                             field("created_by", &T::createdBy),
                                         }};
    return table;
}

// The name is marked for base64 on SQL Server but the description is not, so a reader there must
// decode one and leave the other alone.
const ReferenceTable<TypeOfService>& typesOfService() {
    using T = TypeOfService;
    // The stamped columns hold the time of the local write, not a time taken from the record. The
    // clock is read once for each of them, so created_at and updated_at of one new row can differ
    // slightly. stamped() needs its record type written out, as there is no member pointer to
    // deduce it from.
    static const ReferenceTable<T> table{
        {ReferenceKind::TypeOfService, "TypesOfService", "Type of Service", {"id"}},
        {
            field("id", &T::id),
            encodedName(&T::name),
            field("description", &T::description),
            field("business_id", &T::businessId),
            field("packing_charge", &T::packingCharge),
            field("packing_charge_type", &T::packingChargeType),
            field("enable_custom_fields", &T::enableCustomFields),
            stamped<T>("created_at"),
            stamped<T>("updated_at"),
        }};
    return table;
}

// The parent_id column is written from the record like any other, so the link from a category to
// its parent is kept even though the list of children is not. Reads take no argument. Writing a
// category again stamps created_at anew, as the record's own times are not consulted.
const ReferenceTable<TaxonomyModel>& taxonomies() {
    using T = TaxonomyModel;
    // Sub-categories have no column: a stored category has none.
    static const ReferenceTable<T> table{{ReferenceKind::Taxonomy, "taxonomies", "Taxonomy", {}},
                                         {
                                             field("id", &T::id),
                                             field("business_id", &T::businessId),
                                             encodedName(&T::name),
                                             field("short_code", &T::shortCode),
                                             field("parent_id", &T::parentId),
                                             field("created_by", &T::createdBy),
                                             field("category_type", &T::categoryType),
                                             field("description", &T::description),
                                             field("slug", &T::slug),
                                             stamped<T>("created_at"),
                                             stamped<T>("updated_at"),
                                         }};
    return table;
}

// The read's one argument is compared with both filter columns, and either may match. With unit 5,
// unit 9 based on 5 and unit 12 based on 9, reading 5 finds 5 and 9 but not 12, because only the
// direct base is compared. Reading 9 finds 9 and 12, and not the base unit 5.
const ReferenceTable<UnitModel>& units() {
    using U = UnitModel;
    // Read by id finds the unit and every unit derived from it.
    static const ReferenceTable<U> table{{ReferenceKind::Unit, "units", "Unit", {"id", "base_unit_id"}},
                                         {
                                             field("id", &U::id),
                                             field("business_id", &U::businessId),
                                             field("actual_name", &U::actualName),
                                             field("short_name", &U::shortName),
                                             field("allow_decimal", &U::allowDecimal),
                                             field("base_unit_id", &U::baseUnitId),
                                             field("base_unit_multiplier", &U::baseUnitMultiplier),
                                             field("created_by", &U::createdBy),
                                             stamped<U>("created_at"),
                                             stamped<U>("updated_at"),
                                         }};
    return table;
}

// The name is written as plain text on both databases, unlike the names of business locations,
// types of service and taxonomies. Marking it for base64 would change what SQL Server rows hold,
// so rows already stored and code reading them would have to change with it.
const ReferenceTable<BrandModel>& brands() {
    using B = BrandModel;
    static const ReferenceTable<B> table{{ReferenceKind::Brand, "brands", "Brand", {}},
                                         {
                                             field("id", &B::id),
                                             field("business_id", &B::businessId),
                                             field("name", &B::name),
                                             field("description", &B::description),
                                             field("created_by", &B::createdBy),
                                             stamped<B>("created_at"),
                                             stamped<B>("updated_at"),
                                         }};
    return table;
}

// A warranty without a description is stored with empty text, as for tables, so "" and a missing
// description cannot be told apart once written. The duration, its type and its display text are
// three separate columns copied from the record; none is worked out from the others here, so they
// agree only if the record's members do.
const ReferenceTable<WarrantyModel>& warranties() {
    using W = WarrantyModel;
    // Kept under the server's id: products refer to a warranty by it.
    static const ReferenceTable<W> table{{ReferenceKind::Warranty, "warranties", "Warranty", {"id"}},
                                         {
                                             field("id", &W::id),
                                             field("business_id", &W::businessId),
                                             field("name", &W::name),
                                             emptyWhenAbsent("description", &W::description),
                                             field("duration", &W::duration),
                                             field("duration_type", &W::durationType),
                                             field("duration_display", &W::durationDisplay),
                                             stamped<W>("created_at"),
                                             stamped<W>("updated_at"),
                                         }};
    return table;
}

// The row has no id of its own: it holds a service, a location and a price, and nothing is
// stamped. With an empty read filter the read takes no argument, so finding the price for one
// service at one location is left to the caller.
const ReferenceTable<LocationPriceGroup>& locationPriceGroups() {
    using L = LocationPriceGroup;
    static const ReferenceTable<L> table{
        {ReferenceKind::LocationPriceGroup, "LocationPriceGroup", "Location Price Group", {}},
        {
            field("service_id", &L::serviceId),
            field("location_id", &L::locationId),
            field("price", &L::price),
        }};
    return table;
}

} // namespace ReferenceColumns
