#pragma once

#include "model/table_model.h"

#include <QCoro/QCoroTask>

#include <vector>

// The restaurant tables of the back office, in the server's order.
class TableService {
public:
    QCoro::Task<std::vector<TableModel>> fetchTables();
};
