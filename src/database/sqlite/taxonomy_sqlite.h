#pragma once

#include "database/database_helper.h"
#include "model/taxonomy_model.h"

#include <QCoro/QCoroTask>

#include <optional>

// Product categories in the local database.
class TaxonomySqlite {
public:
    TaxonomySqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // Every category (sub-categories are not kept).
    QCoro::Task<Rows> getTaxonomies();
    // A status map, stamped with the local time; a stored id is answered with the
    // error map.
    QCoro::Task<Json> insertTaxonomy(TaxonomyModel taxonomy);

private:
    DatabaseHelper& m_dbHelper;
};
