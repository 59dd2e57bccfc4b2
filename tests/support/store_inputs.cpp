#include "store_inputs.h"

#include "database/schema/contact_columns.h"
#include "model/product_model.h"

namespace StoreInputs {

Json productMap(const CatalogueItem& item) {
    Json p = ProductModel::fromJson(Json{{"id", item.id}, {"name", item.name}, {"sku", item.sku}}).toJson();
    p.erase("variation_id");
    p.erase("created_at");
    p.erase("updated_at");
    p["weight"] = "NULL";
    for (auto it = item.extra.begin(); it != item.extra.end(); ++it)
        p[it.key()] = it.value();
    return p;
}

Json contactValues(long long id, const std::string& name, Json changes) {
    Json values = Json::object();
    for (const ColumnDescription& c : ContactColumns::contacts().columns())
        values[c.name] = c.kind == ColumnKind::Text   ? Json("")
                         : c.kind == ColumnKind::Real ? Json(0.0)
                                                      : Json(0);
    values["id"] = id;
    values["business_id"] = 1;
    values["type"] = "customer";
    values["name"] = name;
    values["created_by"] = 1;
    for (auto it = changes.begin(); it != changes.end(); ++it)
        values[it.key()] = it.value();
    return values;
}

Json rowsOf(const std::string& text) {
    return text.empty() ? Json::array() : Json::parse(text);
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

} // namespace StoreInputs
