#pragma once

#include "helpers/json.h"

// The status maps that the store faces answer: {"status", "message"}.
namespace StoreStatus {

Json of(const char* status, const std::string& message);

// "success" with `success` for a row id other than 0, else "error" with
// `failure`: how a local insert's row id is told as a status map.
Json fromRowId(long long rowId, const char* success, const char* failure);

// A status map that says "success".
bool isSuccess(const Json& status);

} // namespace StoreStatus
