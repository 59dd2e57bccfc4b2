/*
 * Holds the one list of columns that the contact stores write, as bare names in statement order.
 * Unlike some catalogue columns, no entry sets a key, a source or a flag, and there is no record
 * table beside it that reads values from a model. Since both databases share the list, a column
 * added here must exist in the contacts table of each, or a statement written from the list will
 * name a column that is missing.
 */
#include "database/schema/contact_columns.h"

namespace ContactColumns {

// Several names look alike but are separate columns: id and contact_id, type and contact_type,
// state and contact_status. Spelling matters: export_custom_field_1 to export_custom_field_6 have
// an underscore before the digit, custom_field1 to custom_field10 have none, and SQL takes the
// other spelling for a different column. Position matters as well: a name put in the middle shifts
// each one after it, so balance, now the 29th, would become the 30th.
const TableColumns& contacts() {
    // The schema names the table "contacts"; the stores' statements say
    // "Contacts", which both databases match without regard to case.
    static const TableColumns table("contacts", {
                                                    {"id"},
                                                    {"business_id"},
                                                    {"type"},
                                                    {"contact_type"},
                                                    {"supplier_business_name"},
                                                    {"name"},
                                                    {"prefix"},
                                                    {"first_name"},
                                                    {"middle_name"},
                                                    {"last_name"},
                                                    {"email"},
                                                    {"contact_id"},
                                                    {"contact_status"},
                                                    {"tax_number"},
                                                    {"city"},
                                                    {"state"},
                                                    {"country"},
                                                    {"address_line_1"},
                                                    {"address_line_2"},
                                                    {"zip_code"},
                                                    {"dob"},
                                                    {"mobile"},
                                                    {"landline"},
                                                    {"alternate_number"},
                                                    {"pay_term_number"},
                                                    {"pay_term_type"},
                                                    {"credit_limit"},
                                                    {"created_by"},
                                                    {"balance"},
                                                    {"total_rp"},
                                                    {"total_rp_used"},
                                                    {"total_rp_expired"},
                                                    {"is_default"},
                                                    {"shipping_address"},
                                                    {"shipping_custom_field_details"},
                                                    {"is_export"},
                                                    {"export_custom_field_1"},
                                                    {"export_custom_field_2"},
                                                    {"export_custom_field_3"},
                                                    {"export_custom_field_4"},
                                                    {"export_custom_field_5"},
                                                    {"export_custom_field_6"},
                                                    {"position"},
                                                    {"customer_group_id"},
                                                    {"custom_field1"},
                                                    {"custom_field2"},
                                                    {"custom_field3"},
                                                    {"custom_field4"},
                                                    {"custom_field5"},
                                                    {"custom_field6"},
                                                    {"custom_field7"},
                                                    {"custom_field8"},
                                                    {"custom_field9"},
                                                    {"custom_field10"},
                                                });
    // The reference stays valid until the program ends because the table is static, and C++
    // constructs it once even when several threads make the first call together. A column added or
    // removed also changes the count of 54 given in the header.
    return table;
}

} // namespace ContactColumns
