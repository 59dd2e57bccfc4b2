/*
 * Answers the address look-ups by forwarding each one to an AddressService made for that call.
 */
#include "state/home_widget/reads/address_lookups.h"

#include "api/address_service.h"

namespace {

class ServiceLookups : public AddressLookups {
public:
    // The inner co_await keeps the local service alive in this coroutine's frame until the answer
    // is there; handing back the inner task directly would destroy the service first. Exceptions
    // pass through to the caller.
    QCoro::Task<std::vector<Zone>> zones() override {
        AddressService service;
        co_return co_await service.fetchZones();
    }
    QCoro::Task<std::vector<Street>> streets(long long zoneNumber) override {
        AddressService service;
        co_return co_await service.fetchStreets(zoneNumber);
    }
    QCoro::Task<std::vector<Building>> buildings(long long zoneNumber, long long streetNumber) override {
        AddressService service;
        co_return co_await service.fetchBuildings(zoneNumber, streetNumber);
    }
    // Uses the same fetch as the full list, with the text as an extra argument.
    QCoro::Task<std::vector<Zone>> searchZones(std::string text) override {
        AddressService service;
        co_return co_await service.fetchZones(std::move(text));
    }
    QCoro::Task<std::vector<Street>> searchStreets(long long zoneNumber, std::string text) override {
        AddressService service;
        co_return co_await service.fetchStreets(zoneNumber, std::move(text));
    }
    QCoro::Task<std::vector<Building>> searchBuildings(long long zoneNumber, long long streetNumber,
                                                       std::string text) override {
        AddressService service;
        co_return co_await service.fetchBuildings(zoneNumber, streetNumber, std::move(text));
    }
};

} // namespace

std::shared_ptr<AddressLookups> AddressLookups::service() {
    // The object holds no state of its own, so its calls share nothing.
    return std::make_shared<ServiceLookups>();
}
