#pragma once

#include "state/load_backend_widget/tab_kinds/reference_tab_kind.h"

// The business-locations tab and the eleven reference-data tabs of the
// load-data screen, each described once.
namespace ReferenceTabKinds {

extern const ReferenceTabKind businessLocations;
extern const ReferenceTabKind paymentMethods;
extern const ReferenceTabKind contacts;
extern const ReferenceTabKind expenseCategories;
extern const ReferenceTabKind tables;
extern const ReferenceTabKind waiters;
extern const ReferenceTabKind taxonomies;
extern const ReferenceTabKind typesOfService;
extern const ReferenceTabKind locationPriceGroups;
extern const ReferenceTabKind brands;
extern const ReferenceTabKind units;
extern const ReferenceTabKind warranties;

} // namespace ReferenceTabKinds
