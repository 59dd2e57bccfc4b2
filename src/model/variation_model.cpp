/*
 * Builds a VariationModel from two JSON shapes that name the same things differently: the nested
 * product data uses id, name and sell_price_inc_tax, a stored row variation_id, variation_name and
 * sp_inc_tax. Both readers fill the struct by position, so a new field must be added to both lists
 * at the same place.
 */
#include "model/variation_model.h"

#include "model/read_rules.h"

namespace {
using ReadRules::textOrEmpty;

long long intOr0(const Json& json, const char* key) {
    return ReadRules::intOr(json, key, 0);
}
} // namespace

VariationModel VariationModel::fromJson(const Json& json, const std::string& templateName) {
    return VariationModel{
        intOr0(json, "product_id"),
        templateName,
        intOr0(json, "id"),
        textOrEmpty(json, "name"),
        textOrEmpty(json, "sub_sku"),
        textOrEmpty(json, "dpp_inc_tax"),
        textOrEmpty(json, "sell_price_inc_tax"),
        textOrEmpty(json, "created_at"),
        textOrEmpty(json, "updated_at"),
    };
}

VariationModel VariationModel::fromJsonForLocal(const Json& row) {
    return VariationModel{
        intOr0(row, "product_id"),
        textOrEmpty(row, "template_name"),
        intOr0(row, "variation_id"),
        textOrEmpty(row, "variation_name"),
        textOrEmpty(row, "sub_sku"),
        ReadRules::textForm(ReadRules::presentIfObject(row, "dpp_inc_tax")),
        ReadRules::textForm(ReadRules::presentIfObject(row, "sp_inc_tax")),
        textOrEmpty(row, "created_at"),
        textOrEmpty(row, "updated_at"),
    };
}
