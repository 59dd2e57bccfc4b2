#pragma once

#include "api/http_client.h"
#include "helpers/json.h"
#include "model/building_model.h"
#include "model/street_model.h"
#include "model/zone_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

// Qatari addresses in three levels (zone, street within a zone, building
// within a street) from the address-lookup service at the setting
// addressLookupHost. Nothing of the back office is sent: no credentials, no
// token, no headers of our own. Every failure reaches the caller.
class AddressService {
public:
    QCoro::Task<std::vector<Zone>> fetchZones(std::optional<std::string> search = std::nullopt);
    QCoro::Task<std::vector<Street>> fetchStreets(long long zoneNumber,
                                                  std::optional<std::string> search = std::nullopt);
    QCoro::Task<std::vector<Building>> fetchBuildings(long long zoneNumber, long long streetNumber,
                                                      std::optional<std::string> search = std::nullopt);

    // The service's api.php address; throws when the host is not set.
    static std::string endpoint();

private:
    // The decoded reply when the service answered 200 with "status" "success";
    // otherwise throws "API error: " + its message or "Failed to fetch data: " + status.
    static Json _parseResponse(const HttpResponse& response);
    // GET of the endpoint with the query; the reply's "data"."results".
    static QCoro::Task<Json> results(std::string query, bool logReply);
};
