/*
 * Fetches waiter records by handing the waiters source to ReferenceFetch::records.
 */
#include "api/waiter_service.h"

#include "api/reference_fetch.h"

QCoro::Task<std::vector<WaiterModel>> WaiterService::fetchWaiters() {
    return ReferenceFetch::records<WaiterModel>(ReferenceFetch::waiters);
}
