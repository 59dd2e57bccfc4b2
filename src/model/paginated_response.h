#pragma once

#include "helpers/json.h"
#include "model/read_rules.h"

#include <functional>
#include <vector>

// One page of a server-paged list: its records and the server's total count.
// Callers page with their own page number and the total.
template <typename T> struct PaginatedResponse {
    std::vector<T> data;
    long long total = 0;

    // One bad element, or a meta value of the wrong kind, fails the page.
    static PaginatedResponse fromJson(const Json& json, const std::function<T(const Json&)>& convert) {
        PaginatedResponse page;
        const Json* data = ReadRules::present(json, "data");
        if (!data || !data->is_array())
            throw JsonKindError("key 'data' is no list");
        for (const Json& element : *data) {
            if (!element.is_object())
                throw JsonKindError(std::string("a page element is ") + element.type_name() +
                                    ", not an object");
            page.data.push_back(convert(element));
        }
        const Json* meta = ReadRules::present(json, "meta");
        if (meta) {
            page.total = ReadRules::intOr(*meta, "total", 0);
            // Checked though the page keeps neither.
            ReadRules::intOr(*meta, "current_page", 1);
            ReadRules::intOr(*meta, "last_page", 1);
        }
        return page;
    }
};
