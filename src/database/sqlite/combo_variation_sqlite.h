#pragma once

#include "database/database_helper.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

// The combo_variations table: the components of combo products.
class ComboVariationSqlite {
public:
    ComboVariationSqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // Every row. Empty on an error.
    QCoro::Task<Rows> getComboVariations();

    // The map holds product_id, variation_id, quantity and unit_id; the row's
    // id joins the digits of product and variation id. Gives the row id;
    // throws an SqlError when that id exists and a LinkIdError when it cannot
    // be formed.
    QCoro::Task<long long> insertComboVariation(Json combo);

private:
    DatabaseHelper& m_dbHelper;
};
