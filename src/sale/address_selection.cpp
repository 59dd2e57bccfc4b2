/*
 * Keeps zone, street and building consistent by emptying the lower levels whenever a higher one is
 * set or cleared, even if the same zone or street is chosen again.
 */
#include "sale/address_selection.h"

void AddressSelection::chooseZone(Zone chosen) {
    zone = std::move(chosen);
    street.reset();
    building.reset();
}

void AddressSelection::chooseStreet(Street chosen) {
    street = std::move(chosen);
    building.reset();
}

void AddressSelection::chooseBuilding(Building chosen) {
    building = std::move(chosen);
}

void AddressSelection::clearZone() {
    zone.reset();
    clearStreet();
}

void AddressSelection::clearStreet() {
    street.reset();
    building.reset();
}

void AddressSelection::clearBuilding() {
    building.reset();
}
