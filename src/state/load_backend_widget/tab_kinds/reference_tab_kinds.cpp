/*
 * Describes twelve tabs of reference data as constant records that differ in their texts and in
 * two function pointers. Calling read makes a controller, awaits the stored records and has
 * cardsOf() turn them into cards through a small captureless function; calling download awaits the
 * controller's load from the back office instead. The helpers sit in an unnamed namespace, so
 * other code reaches them only through those pointers. Calls share no state here: each makes its
 * own controller, which lives in the coroutine until the awaited work is done.
 */
#include "state/load_backend_widget/tab_kinds/reference_tab_kinds.h"

#include "controller/brand_controller.h"
#include "controller/business_location_controller.h"
#include "controller/contact_controller.h"
#include "controller/expense_category_controller.h"
#include "controller/location_price_group_controller.h"
#include "controller/payment_method_controller.h"
#include "controller/table_controller.h"
#include "controller/taxonomy_controller.h"
#include "controller/type_of_service_controller.h"
#include "controller/unit_controller.h"
#include "controller/waiter_controller.h"
#include "controller/warranty_controller.h"

namespace {

// The overloads let the card builders below write text(field) whether a model holds a string, an
// optional string or a number. The bytes are taken as UTF-8, which is what fromStdString expects.
QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// A missing value reads as the word null on a card.
QString text(const std::optional<std::string>& value) {
    // The dereferenced value picks the std::string overload, which has to stay declared above this
    // one: otherwise the string would convert back to an optional and the call would recurse
    // without end. A present but empty string stays empty and does not become null.
    return value ? text(*value) : QStringLiteral("null");
}

// Narrower integers widen to long long and land here too, so an id of 1234 gives "1234", with no
// grouping whatever the locale.
QString text(long long value) {
    return QString::number(value);
}

// Gives one card per record in the order of the records, duplicates included; an empty list gives
// an empty list. Callers have to name Record themselves, because it cannot be deduced from a
// lambda passed for a function pointer. That pointer also means that the lambda may not capture
// anything.
template <typename Record>
std::vector<Card> cardsOf(const std::vector<Record>& records, Card (*card)(const Record&)) {
    std::vector<Card> cards;
    // The final size is known, so the cards are not moved about by regrowth while a long list is
    // built.
    cards.reserve(records.size());
    for (const Record& record : records)
        cards.push_back(card(record));
    return cards;
}

// The pattern the other readers follow: the controller is a local of the coroutine, so it outlives
// the suspended read, and an exception from the read passes through the task to whoever awaits it.
QCoro::Task<std::vector<Card>> readBusinessLocations() {
    BusinessLocationController controller;
    const auto records = co_await controller.getBusinessLocations();
    co_return cardsOf<BusinessLocation>(records, [](const BusinessLocation& l) {
        // The separators are fixed: "Leeds", an empty state and "UK" give "Leeds, , UK".
        return Card{l.id, text(l.name), text(l.city) + ", " + text(l.state) + ", " + text(l.country)};
    });
}

QCoro::Task<std::vector<Card>> readPaymentMethods() {
    PaymentMethodController controller;
    const auto records = co_await controller.getPaymentMethods();
    // The texts are QString copies, so the cards stay valid once the records are destroyed at the
    // end of the coroutine.
    co_return cardsOf<PaymentMethod>(records, [](const PaymentMethod& m) {
        return Card{m.id, text(m.label), "Account ID: " + text(m.accountId)};
    });
}

// Only the columns the cards show: the tab may list tens of thousands.
QCoro::Task<std::vector<Card>> readContacts() {
    ContactController controller;
    const auto rows = co_await controller.getCustomerCards();
    // The rows are ContactCardRow and not whole contacts, so a further text on the card needs its
    // column in that row type first.
    co_return cardsOf<ContactCardRow>(rows, [](const ContactCardRow& c) {
        return Card{c.id, text(c.name), "Mobile: " + text(c.mobile)};
    });
}

QCoro::Task<std::vector<Card>> readExpenseCategories() {
    ExpenseCategoryController controller;
    const auto records = co_await controller.getExpenseCategories();
    co_return cardsOf<ExpenseCategory>(records, [](const ExpenseCategory& e) {
        return Card{e.id, text(e.name), "Code: " + text(e.code)};
    });
}

QCoro::Task<std::vector<Card>> readTables() {
    TableController controller;
    const auto records = co_await controller.getTables();
    co_return cardsOf<TableModel>(records, [](const TableModel& t) {
        return Card{t.id, text(t.name), "Location ID: " + text(t.locationId)};
    });
}

QCoro::Task<std::vector<Card>> readWaiters() {
    WaiterController controller;
    const auto records = co_await controller.getWaiters();
    co_return cardsOf<WaiterModel>(records, [](const WaiterModel& w) {
        // Only an empty first name is replaced; one made of blanks is shown as it is.
        return Card{w.id, w.firstName.empty() ? QStringLiteral("Unknown") : text(w.firstName),
                    "Username: " + text(w.username)};
    });
}

// The taxonomies kind sets selectsCategory, so a tap on one of these cards chooses the starting
// category of the sales screen.
QCoro::Task<std::vector<Card>> readTaxonomies() {
    TaxonomyController controller;
    const auto records = co_await controller.getTaxonomies();
    co_return cardsOf<TaxonomyModel>(records, [](const TaxonomyModel& t) {
        return Card{t.id, text(t.name), "Parent ID: " + text(t.parentId)};
    });
}

QCoro::Task<std::vector<Card>> readTypesOfService() {
    TypeOfServiceController controller;
    const auto records = co_await controller.getTypesOfService();
    co_return cardsOf<TypeOfService>(records, [](const TypeOfService& t) {
        // The second line is the bare description, without a label in front as the other
        // single-value lines have.
        return Card{t.id, text(t.name), text(t.description)};
    });
}

QCoro::Task<std::vector<Card>> readLocationPriceGroups() {
    LocationPriceGroupController controller;
    const auto records = co_await controller.getLocationPriceGroups();
    co_return cardsOf<LocationPriceGroup>(records, [](const LocationPriceGroup& g) {
        // These cards carry no id, so code that takes a card must cope with an empty one. The
        // title is built from the service id instead: 3 gives "Service 3".
        return Card{std::nullopt, "Service " + text(g.serviceId), "Selling Price ID: " + text(g.price)};
    });
}

QCoro::Task<std::vector<Card>> readBrands() {
    BrandController controller;
    const auto records = co_await controller.getBrands();
    co_return cardsOf<BrandModel>(records, [](const BrandModel& b) {
        return Card{b.id, text(b.name), "Business ID: " + text(b.businessId)};
    });
}

QCoro::Task<std::vector<Card>> readUnits() {
    UnitController controller;
    const auto records = co_await controller.getUnits();
    co_return cardsOf<UnitModel>(records, [](const UnitModel& u) {
        return Card{u.id, text(u.actualName), "Business ID: " + text(u.businessId)};
    });
}

QCoro::Task<std::vector<Card>> readWarranties() {
    WarrantyController controller;
    const auto records = co_await controller.getWarranties();
    co_return cardsOf<WarrantyModel>(records, [](const WarrantyModel& w) {
        return Card{w.id, text(w.name), "Duration: " + text(w.durationDisplay)};
    });
}

// A controller made for the load, kept until the load ends.
template <typename Controller, QCoro::Task<DownloadResult> (Controller::*load)()>
QCoro::Task<DownloadResult> download() {
    // Handing back the inner task without awaiting it would destroy this controller while its load
    // is still suspended and using it.
    Controller controller;
    // The member function is a template argument and not a captured value, so each instantiation
    // is an ordinary function whose address fits the download pointer.
    co_return co_await (controller.*load)();
}

} // namespace

namespace ReferenceTabKinds {

// The lines stay as each tab has always written them, uneven as they are.
const ReferenceTabKind businessLocations{
    "Business Locations",
    "businessLocation",
    "BusinessLocations",
    "No business locations found.",
    "business locations",
    "✅ All business locations deleted.",
    "❌ Failed to delete all business locations.",
    false,
    "❌ Error deleting all business locations: ",
    150,
    &readBusinessLocations,
    &download<BusinessLocationController, &BusinessLocationController::getOnlineBusinessLocations>};
// These constants can be used from other files only because the header declares them extern: a
// const at namespace level is otherwise local to its file.
const ReferenceTabKind paymentMethods{
    "Payment Methods",
    "paymentMethod",
    "PaymentMethods",
    "No payment methods found.",
    "payment methods",
    "✅ All payment methods deleted.",
    "❌ Failed to delete all payment methods.",
    false,
    "❌ Error deleting payment methods: ",
    150,
    &readPaymentMethods,
    &download<PaymentMethodController, &PaymentMethodController::getOnlinePaymentMethods>};
// The values are matched to the members of ReferenceTabKind by position. Several neighbours are
// plain strings, so two swapped texts would still compile.
const ReferenceTabKind contacts{"Contact",
                                "contact",
                                "contacts",
                                "No contacts found.",
                                "contacts",
                                "✅ All contacts deleted.",
                                "❌ Failed to delete all contacts.",
                                false,
                                "❌ Error deleting contacts: ",
                                150,
                                &readContacts,
                                &download<ContactController, &ContactController::getOnlineContacts>};
// The one kind whose failure line is followed by the status map's message, hence the blank at its
// end: a message "Locked" gives "❌ Failed to delete all expenses. Locked".
const ReferenceTabKind expenseCategories{
    "Expense",
    "expense",
    "expense_categories",
    "No expense categories found.",
    "expense categories",
    "✅ All expenses deleted.",
    "❌ Failed to delete all expenses. ",
    true,
    "❌ Error deleting expenses: ",
    150,
    &readExpenseCategories,
    &download<ExpenseCategoryController, &ExpenseCategoryController::getOnlineExpenseCategories>};
// The second and third values are not interchangeable: "table" is the key that hides the tab,
// "tables" is the name passed for deleting.
const ReferenceTabKind tables{"Table",
                              "table",
                              "tables",
                              "No tables found.",
                              "tables",
                              "✅ All tables deleted.",
                              "❌ Failed to delete all tables.",
                              false,
                              "❌ Error deleting tables: ",
                              150,
                              &readTables,
                              &download<TableController, &TableController::getOnlineTables>};
// Literals and function addresses are all that a kind holds, so it is initialised before any code
// runs and may be used by other static objects.
const ReferenceTabKind waiters{"Waiter",
                               "waiter",
                               "waiters",
                               "No waiters found.",
                               "waiters",
                               "✅ All waiters deleted.",
                               "❌ Failed to delete all waiters.",
                               false,
                               "❌ Error deleting waiters: ",
                               150,
                               &readWaiters,
                               &download<WaiterController, &WaiterController::getOnlineWaiters>};
// The trailing true is selectsCategory; the other kinds leave it out and get the default, false.
const ReferenceTabKind taxonomies{"Taxonomy",
                                  "taxonomy",
                                  "taxonomies",
                                  "No taxonomies found.",
                                  "taxonomies",
                                  "✅ All taxonomy deleted.",
                                  "❌ Failed to delete taxonomies.",
                                  false,
                                  "❌ Error deleting taxonomy: ",
                                  150,
                                  &readTaxonomies,
                                  &download<TaxonomyController, &TaxonomyController::getOnlineTaxonomies>,
                                  true};
// The fifth value is a fragment completed elsewhere, as in "❌ Error loading types of service: ",
// so it stays in lower case and without punctuation.
const ReferenceTabKind typesOfService{
    "Type of Service",
    "typeOfService",
    "TypesOfService",
    "No types of service found.",
    "types of service",
    "✅ All type of service deleted.",
    "❌ Failed to delete all type of service.",
    false,
    "❌ Error deleting type of service: ",
    150,
    &readTypesOfService,
    &download<TypeOfServiceController, &TypeOfServiceController::getOnlineTypesOfService>};
// The key and the table name differ only in the case of their first letter, so neither can stand
// in for the other where case counts.
const ReferenceTabKind locationPriceGroups{
    "Location Price Group",
    "locationPriceGroup",
    "LocationPriceGroup",
    "No location price groups found.",
    "location price groups",
    "✅ All location price groups deleted.",
    "❌ Failed to delete all location price groups.",
    false,
    "❌ Error deleting location price groups: ",
    150,
    &readLocationPriceGroups,
    &download<LocationPriceGroupController, &LocationPriceGroupController::getOnlineLocationPriceGroups>};
const ReferenceTabKind brands{"Brand",
                              "brand",
                              "brands",
                              "No brands found.",
                              "brands",
                              "✅ All brands deleted.",
                              "❌ Failed to delete all brands.",
                              false,
                              "❌ Error deleting all brands: ",
                              150,
                              &readBrands,
                              &download<BrandController, &BrandController::getOnlineBrands>};
const ReferenceTabKind units{"Unit",
                             "unit",
                             "units",
                             "No units found.",
                             "units",
                             "✅ All units deleted.",
                             "❌ Failed to delete all units.",
                             false,
                             "❌ Error deleting units: ",
                             150,
                             &readUnits,
                             &download<UnitController, &UnitController::getOnlineUnits>};
// The cards are 160 wide here, against 150 for the other kinds.
const ReferenceTabKind warranties{"Warranties",
                                  "warranties",
                                  "warranties",
                                  "No warranties found.",
                                  "warranties",
                                  "✅ All warranties deleted.",
                                  "❌ Failed to delete warranties.",
                                  false,
                                  "❌ Error deleting warranties: ",
                                  160,
                                  &readWarranties,
                                  &download<WarrantyController, &WarrantyController::getOnlineWarranties>};

} // namespace ReferenceTabKinds
