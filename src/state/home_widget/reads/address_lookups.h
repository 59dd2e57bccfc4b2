#pragma once

#include "sale/shipping_details.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>
#include <vector>

// The address look-ups of the customer-info dialog: the pre-fill's full
// lists and the type-ahead's searches (an empty search is left out of the
// request). Every failure is thrown.
class AddressLookups : public ShippingDetails::Lookups {
public:
    virtual QCoro::Task<std::vector<Zone>> searchZones(std::string text) = 0;
    virtual QCoro::Task<std::vector<Street>> searchStreets(long long zoneNumber, std::string text) = 0;
    virtual QCoro::Task<std::vector<Building>> searchBuildings(long long zoneNumber, long long streetNumber,
                                                               std::string text) = 0;

    // Through AddressService, a new client for each call.
    static std::shared_ptr<AddressLookups> service();
};
