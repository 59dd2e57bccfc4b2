#pragma once

#include "database/schema/table_columns.h"

namespace ContactColumns {

// The 54 columns the contact stores write, id first; deleted_at, created_at
// and updated_at are never written. An update sets all but id.
const TableColumns& contacts();

} // namespace ContactColumns
