// The demo data set of the fake back office: one shop in Doha with a few
// products, contacts and the master data the point of sale downloads.
#include "fake_back_office.h"

// Builds the starting data set from one JSON text, parsed anew on each call, so a caller can edit
// its copy without changing what the next call returns. The records refer to each other by id, so
// an id must be changed everywhere it is used: combo variation 41 is made of variations 11 and 21,
// and product 1 is in category 4, which exists only as a sub-category of taxonomy 1. The user row
// repeats demoUsername, demoPassword and demoToken from the header and must stay equal to them.
// The highest id here is 51, well below the 1000 at which m_nextId starts.
Json FakeBackOffice::demoData() {
    // The raw string needs its "json" delimiter: the unit name "Pc(s)" holds a closing parenthesis
    // followed by a quote, which would end a plain raw string there. Backslashes also pass through
    // untouched, so the parser, not the C++ compiler, resolves the \" in waiter 6's bank_details,
    // leaving a string that itself holds JSON. Some ids and quantities are numbers in one record
    // and strings in another (product location 1 and "1", combo variation_id 11 and "21",
    // account_id 1 and "2"), so code reading this data meets both forms; making them uniform would
    // lose that coverage.
    static const char* text = R"json({
  "users": [
    {"id": 1, "username": "cashier", "password": "cashier123", "token": "demo-access-token",
     "first_name": "Demo", "roles": [{"id": 1, "name": "Admin#1"}]}
  ],
  "sells": {},
  "cash_drawer": [],
  "opening_stock_saved": [],
  "registers": [
    {"id": 1, "location_id": 1, "user_name": "Demo", "open_time": "2024-01-09 08:00:00",
     "closed_at": "2024-01-09 22:00:00", "initial_amount": "100.0000", "cash_returned_to_cash_box": "150.00"}
  ],
  "payment_types": {
    "cash": "Cash", "card": "Card", "cheque": "Cheque", "bank_transfer": "Bank Transfer", "other": "Other",
    "custom_pay_1": "Talabat", "custom_pay_2": "Snoonu", "custom_pay_3": "Rafeeq", "custom_pay_4": "Careem",
    "custom_pay_5": "Voucher", "custom_pay_6": "Custom Payment 6", "custom_pay_7": "Custom Payment 7"
  },
  "products": [
    {"id": 1, "name": "Karak Tea", "business_id": 1, "type": "single", "sku": "KT001", "enable_stock": 0,
     "barcode_type": "C128", "alert_quantity": null, "brand": {"id": 1}, "unit": {"id": 1}, "category": {"id": 4},
     "product_custom_field1": "شاي كرك", "image_url": "", "created_at": "2024-01-02T09:00:00.000000Z",
     "updated_at": "2024-01-02T09:00:00.000000Z", "product_locations": [{"id": 1, "name": "Main Shop"}],
     "product_variations": [{"name": "DUMMY", "variations": [
       {"id": 11, "product_id": 1, "name": "DUMMY", "sub_sku": "KT001", "dpp_inc_tax": "1.0000",
        "sell_price_inc_tax": "3.0000", "created_at": "2024-01-02 09:00:00", "updated_at": "2024-01-02 09:00:00",
        "combo_variations": []}]}]},
    {"id": 2, "name": "Chicken Shawarma", "business_id": 1, "type": "single", "sku": "CS001", "enable_stock": 0,
     "barcode_type": "C128", "brand": {"id": 1}, "unit": {"id": 1}, "category": {"id": 2},
     "product_custom_field1": "شاورما دجاج", "image_url": "", "created_at": "2024-01-02T09:00:00.000000Z",
     "updated_at": "2024-01-02T09:00:00.000000Z", "product_locations": [{"id": 1, "name": "Main Shop"}],
     "product_variations": [{"name": "DUMMY", "variations": [
       {"id": 21, "product_id": 2, "name": "DUMMY", "sub_sku": "CS001", "dpp_inc_tax": "4.0000",
        "sell_price_inc_tax": "8.5000", "created_at": "2024-01-02 09:00:00", "updated_at": "2024-01-02 09:00:00",
        "combo_variations": []}]}]},
    {"id": 3, "name": "Fresh Juice", "business_id": 1, "type": "variable", "sku": "FJ001", "enable_stock": 0,
     "barcode_type": "C128", "brand": null, "unit": {"id": 1}, "category": {"id": 1},
     "product_custom_field1": "عصير طازج", "image_url": "", "created_at": "2024-01-02T09:00:00.000000Z",
     "updated_at": "2024-01-02T09:00:00.000000Z", "product_locations": [{"id": "1", "name": "Main Shop"}],
     "product_variations": [{"name": "Size", "variations": [
       {"id": 31, "product_id": 3, "name": "Small", "sub_sku": "FJ001-1", "dpp_inc_tax": "4.0000",
        "sell_price_inc_tax": "10.0000", "created_at": "2024-01-02 09:00:00", "updated_at": "2024-01-02 09:00:00",
        "combo_variations": []},
       {"id": 32, "product_id": 3, "name": "Large", "sub_sku": "FJ001-2", "dpp_inc_tax": "6.0000",
        "sell_price_inc_tax": "15.0000", "created_at": "2024-01-02 09:00:00", "updated_at": "2024-01-02 09:00:00",
        "combo_variations": []}]}]},
    {"id": 4, "name": "Breakfast Combo", "business_id": 1, "type": "combo", "sku": "BC001", "enable_stock": 0,
     "barcode_type": "C128", "brand": {"id": 1}, "unit": {"id": 1}, "category": {"id": 2},
     "product_custom_field1": "وجبة فطور", "image_url": "", "created_at": "2024-01-02T09:00:00.000000Z",
     "updated_at": "2024-01-02T09:00:00.000000Z", "product_locations": [{"id": 1, "name": "Main Shop"}],
     "product_variations": [{"name": "DUMMY", "variations": [
       {"id": 41, "product_id": 4, "name": "DUMMY", "sub_sku": "BC001", "dpp_inc_tax": "5.0000",
        "sell_price_inc_tax": "10.0000", "created_at": "2024-01-02 09:00:00", "updated_at": "2024-01-02 09:00:00",
        "combo_variations": [{"variation_id": 11, "quantity": 1, "unit_id": 1},
                             {"variation_id": "21", "quantity": "1", "unit_id": 1}]}]}]},
    {"id": 5, "name": "Mineral Water 500ml", "business_id": 1, "type": "single", "sku": "6281000000011",
     "enable_stock": 1, "barcode_type": "EAN13", "alert_quantity": "5", "brand": {"id": 2}, "unit": {"id": 1},
     "category": {"id": 1}, "product_custom_field1": "مياه معدنية", "image_url": "",
     "created_at": "2024-01-02T09:00:00.000000Z", "updated_at": "2024-01-02T09:00:00.000000Z",
     "product_locations": [{"id": 1, "name": "Main Shop"}],
     "product_variations": [{"name": "DUMMY", "variations": [
       {"id": 51, "product_id": 5, "name": "DUMMY", "sub_sku": "6281000000011", "dpp_inc_tax": "0.5000",
        "sell_price_inc_tax": "1.0000", "created_at": "2024-01-02 09:00:00", "updated_at": "2024-01-02 09:00:00",
        "combo_variations": []}]}]}
  ],
  "contacts": [
    {"id": 1, "business_id": 1, "type": "customer", "name": "Walk-In Customer", "first_name": "Walk-In Customer",
     "contact_id": "CO0001", "mobile": "", "created_by": 1, "balance": "0.0000", "is_default": 1,
     "sell_due": "0.0000", "purchase_due": "0.0000", "invoice_received": "0.0000"},
    {"id": 2, "business_id": 1, "type": "customer", "name": "Ahmed Al-Kuwari", "first_name": "Ahmed",
     "last_name": "Al-Kuwari", "contact_id": "CO0002", "mobile": "+97455000001", "city": "Doha", "created_by": 1,
     "balance": "0.0000", "is_default": 0, "sell_due": "120.5000", "purchase_due": "0.0000",
     "total_invoice": "320.5000", "invoice_received": "200.0000", "opening_balance": "0.0000",
     "opening_balance_paid": "0.0000"},
    {"id": 3, "business_id": 1, "type": "supplier", "name": "Doha Supplies", "first_name": "Doha Supplies",
     "supplier_business_name": "Doha Supplies W.L.L.", "contact_id": "CO0003", "mobile": "+97444000002",
     "created_by": 1, "balance": "0.0000", "is_default": 0, "sell_due": "0.0000", "purchase_due": "300.0000",
     "total_purchase": "300.0000", "purchase_paid": "0.0000", "invoice_received": "0.0000"}
  ],
  "brands": [
    {"id": 1, "business_id": 1, "name": "House", "description": null, "created_by": 1,
     "created_at": "2024-01-01T08:00:00.000000Z", "updated_at": "2024-01-01T08:00:00.000000Z", "deleted_at": null},
    {"id": 2, "business_id": 1, "name": "Rayyan Water", "description": "Bottled water", "created_by": 1,
     "created_at": "2024-01-01T08:00:00.000000Z", "updated_at": "2024-01-01T08:00:00.000000Z", "deleted_at": null}
  ],
  "business_locations": [
    {"id": 1, "business_id": 1, "location_id": "BL0001", "name": "Main Shop", "landmark": "Souq Waqif",
     "country": "Qatar", "state": "Doha", "city": "Doha", "zip_code": "00000", "invoice_scheme_id": 1,
     "sale_invoice_scheme_id": 1, "invoice_layout_id": 1, "sale_invoice_layout_id": 1,
     "selling_price_group_id": null, "print_receipt_on_invoice": 1, "receipt_printer_type": "browser",
     "printer_id": null, "mobile": "+97444000000", "alternate_number": null, "email": "shop@example.com",
     "website": null, "featured_products": null, "is_active": 1, "custom_field1": null, "custom_field2": null,
     "custom_field3": null, "custom_field4": null, "accounting_default_map": null, "deleted_at": null,
     "created_at": "2024-01-01T08:00:00.000000Z", "updated_at": "2024-01-01T08:00:00.000000Z",
     "payment_methods": [
       {"name": "cash", "label": "Cash", "account_id": 1},
       {"name": "card", "label": "Card", "account_id": "2"},
       {"name": "custom_pay_1", "label": "Talabat", "account_id": 3}
     ]}
  ],
  "expense_categories": [
    {"id": 1, "name": "Utilities", "code": "UT"},
    {"id": 2, "name": "Supplies", "code": null}
  ],
  "tables": [
    {"id": 1, "business_id": 1, "location_id": 1, "name": "Table 1", "description": null, "created_by": 1,
     "deleted_at": null, "created_at": "2024-01-01T08:00:00.000000Z", "updated_at": "2024-01-01T08:00:00.000000Z"},
    {"id": 2, "business_id": 1, "location_id": 1, "name": "Table 2", "description": "Window", "created_by": 1,
     "deleted_at": null, "created_at": "2024-01-01T08:00:00.000000Z", "updated_at": "2024-01-01T08:00:00.000000Z"}
  ],
  "taxonomies": [
    {"id": 1, "name": "Drinks", "business_id": 1, "short_code": null, "parent_id": 0, "created_by": 1,
     "category_type": "product", "description": null, "slug": null, "deleted_at": null,
     "created_at": "2024-01-01T08:00:00.000000Z", "updated_at": "2024-01-01T08:00:00.000000Z",
     "sub_categories": [
       {"id": 4, "name": "Hot Drinks", "business_id": 1, "short_code": null, "parent_id": 1, "created_by": 1,
        "category_type": "product", "description": null, "slug": null, "deleted_at": null,
        "created_at": "2024-01-01T08:00:00.000000Z", "updated_at": "2024-01-01T08:00:00.000000Z",
        "sub_categories": []}]},
    {"id": 2, "name": "Food", "business_id": 1, "short_code": null, "parent_id": 0, "created_by": 1,
     "category_type": "product", "description": null, "slug": null, "deleted_at": null,
     "created_at": "2024-01-01T08:00:00.000000Z", "updated_at": "2024-01-01T08:00:00.000000Z",
     "sub_categories": []}
  ],
  "types_of_service": [
    {"id": 1, "name": "Delivery", "description": null, "business_id": 1, "location_price_group": {"1": "0"},
     "packing_charge": "0.0000", "packing_charge_type": "fixed", "enable_custom_fields": 0,
     "created_at": "2024-01-01T08:00:00.000000Z", "updated_at": "2024-01-01T08:00:00.000000Z"},
    {"id": 2, "name": "Take Away", "description": null, "business_id": 1, "location_price_group": {"1": "0"},
     "packing_charge": "1.0000", "packing_charge_type": "fixed", "enable_custom_fields": 0,
     "created_at": "2024-01-01T08:00:00.000000Z", "updated_at": "2024-01-01T08:00:00.000000Z"},
    {"id": 3, "name": "Dine In", "description": null, "business_id": 1, "location_price_group": {"1": "0"},
     "packing_charge": null, "packing_charge_type": "fixed", "enable_custom_fields": 0,
     "created_at": "2024-01-01T08:00:00.000000Z", "updated_at": "2024-01-01T08:00:00.000000Z"}
  ],
  "units": [
    {"id": 1, "business_id": 1, "actual_name": "Pieces", "short_name": "Pc(s)", "allow_decimal": 0,
     "base_unit_id": null, "base_unit_multiplier": null, "created_by": 1, "deleted_at": null,
     "created_at": "2024-01-01T08:00:00.000000Z", "updated_at": "2024-01-01T08:00:00.000000Z"},
    {"id": 2, "business_id": 1, "actual_name": "Kilogram", "short_name": "kg", "allow_decimal": 1,
     "base_unit_id": null, "base_unit_multiplier": null, "created_by": 1, "deleted_at": null,
     "created_at": "2024-01-01T08:00:00.000000Z", "updated_at": "2024-01-01T08:00:00.000000Z"},
    {"id": 3, "business_id": 1, "actual_name": "Gram", "short_name": "g", "allow_decimal": 1,
     "base_unit_id": 2, "base_unit_multiplier": "0.0010", "created_by": 1, "deleted_at": null,
     "created_at": "2024-01-01T08:00:00.000000Z", "updated_at": "2024-01-01T08:00:00.000000Z"}
  ],
  "waiters": [
    {"id": 5, "user_type": "user", "surname": null, "first_name": "Omar", "last_name": "Haddad",
     "username": "omar", "email": "omar@example.com", "language": "en", "business_id": 1, "allow_login": 0,
     "status": "active", "is_enable_service_staff_pin": 0, "is_cmmsn_agnt": 0, "cmmsn_percent": "0.00",
     "selected_contacts": 0, "bank_details": null,
     "created_at": "2024-01-01T08:00:00.000000Z", "updated_at": "2024-01-01T08:00:00.000000Z"},
    {"id": 6, "user_type": "user", "surname": null, "first_name": "Sara", "last_name": null,
     "username": "sara", "email": "sara@example.com", "language": "ar", "business_id": 1, "allow_login": 0,
     "status": "active", "is_enable_service_staff_pin": 0, "is_cmmsn_agnt": 0, "cmmsn_percent": "0.00",
     "selected_contacts": 0, "bank_details": "{\"account_holder_name\":\"Sara\",\"bank_name\":\"QNB\"}",
     "created_at": "2024-01-01T08:00:00.000000Z", "updated_at": "2024-01-01T08:00:00.000000Z"}
  ],
  "warranties": [
    {"id": 1, "business_id": 1, "name": "6 Months", "description": null, "duration": 6,
     "duration_type": "months", "duration_display": "6 Months",
     "created_at": "2024-01-01T08:00:00.000000Z", "updated_at": "2024-01-01T08:00:00.000000Z"}
  ],
  "expenses": [
    {"id": 1, "location_id": 1, "payment_status": "paid", "ref_no": "EP2024/0001",
     "transaction_date": "2024-01-12 10:00:00", "final_total": "150.0000", "additional_notes": "Electricity",
     "expense_category_id": 1, "business_id": 1, "transaction_for": null}
  ],
  "purchases": [
    {"id": 1, "document": null, "transaction_date": "2024-01-11 08:30:00", "ref_no": "PO2024/0001",
     "name": "Doha Supplies", "supplier_business_name": "Doha Supplies W.L.L.", "status": "received",
     "payment_status": "due", "final_total": "300.0000", "location_name": "Main Shop", "pay_term_number": null,
     "pay_term_type": null, "return_transaction_id": null, "amount_paid": "0.0000", "return_paid": null,
     "return_exists": 0, "amount_return": "0.0000", "added_by": "Demo", "supplier_due": "300.0000"}
  ],
  "opening_stock": {
    "5": {"1": {"51": [
      {"quantity": "24.0000", "purchase_price": "0.5000", "purchase_line_id": 7, "exp_date": null,
       "lot_number": null, "transaction_date": "2024-01-01 00:00:00", "purchase_line_note": null,
       "location_id": 1, "secondary_unit_quantity": "0.0000"}]}}
  }
})json";
    // The text stays constant and only the parsed value is handed out. Amounts that describe the
    // same debt agree and should be edited together: contact 2 owes 320.5 invoiced less 200
    // received, which is 120.5, and supplier 3's purchase_due of 300 is the unpaid total of
    // purchase 1. Opening stock nests by product, location and variation id, as string keys
    // because JSON object keys are strings: "5", "1", "51" leads to the 24 bottles of water. The
    // one register row has a closed_at time, so the set starts with no row left open.
    return Json::parse(text);
}
