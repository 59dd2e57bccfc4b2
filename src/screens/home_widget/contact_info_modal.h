#pragma once

#include "model/building_model.h"
#include "model/street_model.h"
#include "model/zone_model.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <vector>

class AddressLookupField;
class ContactInfoModalState;
class QPlainTextEdit;

// "Customer Info" for a delivery order: the customer's name and phone, the
// zone, street and building look-ups and the shipping address. "Done" saves
// and places the order; "Cancel" or a click outside close it handing
// nothing on (dismissed()).
class ContactInfoModal : public QDialog {
    Q_OBJECT
public:
    // The state is the totals panel's, already pre-filled.
    explicit ContactInfoModal(ContactInfoModalState& state, QWidget* parent = nullptr);

signals:
    void dismissed();

private:
    void refresh();
    QCoro::Task<void> lookUpZones(QString text);
    QCoro::Task<void> lookUpStreets(QString text);
    QCoro::Task<void> lookUpBuildings(QString text);
    QCoro::Task<void> done();

    ContactInfoModalState& m_state;
    bool m_handedOn = false;
    AddressLookupField* m_zone;
    AddressLookupField* m_street;
    AddressLookupField* m_building;
    QPlainTextEdit* m_address;
    std::vector<Zone> m_zones;
    std::vector<Street> m_streets;
    std::vector<Building> m_buildings;
};
