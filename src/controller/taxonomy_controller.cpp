/*
 * Sets up the inherited read, download and add with the taxonomies kind.
 */
#include "controller/taxonomy_controller.h"

#include "controller/reference_kinds.h"

TaxonomyController::TaxonomyController() : ReferenceController(ReferenceKinds::taxonomies) {}
