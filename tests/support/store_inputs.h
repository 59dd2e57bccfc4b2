#pragma once

#include "helpers/json.h"

#include <string>

// Inputs the catalogue and contact controllers hand to a store, built the same
// way for the local and the SQL Server store tests so both see one input.
namespace StoreInputs {

struct CatalogueItem {
    long long id;
    std::string name;
    std::string sku = "";
    long long location = 1;
    Json extra = Json::object();
};

// The map the catalogue download hands to the store for a product.
Json productMap(const CatalogueItem& item);

// Column values as the contact controller hands them over: every column
// defaulted, then the given ones.
Json contactValues(long long id, const std::string& name, Json changes = Json::object());

// A SQL Server store's JSON text as rows ("" means none).
Json rowsOf(const std::string& text);

// Whether a store's message (or a statement it sent) begins with the given text.
bool startsWith(const std::string& text, const std::string& prefix);

} // namespace StoreInputs
