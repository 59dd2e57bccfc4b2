#include "database/table_delete_service.h"

#include <stdexcept>

StoredSalesCount TableDeleteService::salesCountFrom(const Json& rows) {
    if (!rows.is_array() || rows.empty() || !rows[0].is_object())
        throw std::runtime_error("the sales could not be counted");
    // SUM over no rows is NULL; SQL Server may answer a count as text.
    const auto number = [&](const char* key) -> long long {
        const Json& value = rows[0].value(key, Json());
        if (value.is_number())
            return value.get<long long>();
        if (value.is_string() && !value.get<std::string>().empty())
            return std::stoll(value.get<std::string>());
        return 0;
    };
    return StoredSalesCount{number("sales"), number("unsynchronised")};
}
