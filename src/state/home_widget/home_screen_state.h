#pragma once

#include "helpers/json.h"
#include "sale/checkout_map.h"
#include "sale/order_edit.h"
#include "sale/product_add.h"
#include "state/home_widget/sale/checkout_routine.h"
#include "state/home_widget/sale/sale_session.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>
#include <string>

class Settings;
class ShellEvents;

// The sales screen's state: owns the sale being rung up (SaleSession), which
// the screen's other states take in their constructors, and the screen's
// shortcuts.
class HomeScreenState : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        Settings* settings = nullptr; // the settings store of the process
        ShellEvents* shell = nullptr; // the installed shell events, at each use
        CheckoutRoutine routine;      // what the sale's checkout map goes to; the payload routine when empty
    };

    // A new sale, or the stored sale of an order edit map reopened.
    explicit HomeScreenState(std::optional<Json> orderEditMap = std::nullopt, QObject* parent = nullptr);
    HomeScreenState(std::optional<Json> orderEditMap, Collaborators with, QObject* parent = nullptr);

    SaleSession& session() { return *m_session; }
    // The lines as one cart array (see SaleSession::cart).
    Json cart() const { return m_session->cart(); }
    // The reopened sale's values (a new sale: contact 1 and nothing else).
    const OrderEdit& saleValues() const { return m_session->stored(); }
    bool isReopened() const { return m_session->isReopened(); }
    CheckoutMap::PanelValues checkoutValues() const { return m_session->checkoutValues(); }
    std::string getProductAdditionMethod() const { return m_session->additionMethod(); }
    void updateSelectedVariations(const ProductAdd& add) { m_session->add(add); }

    // Control + L: the load-data screen; Control + S: the settings screen.
    // Answers whether the key was one of them.
    bool handleShortcut(int key, bool controlHeld);

private:
    ShellEvents& shell() const;

    Collaborators m_with;
    SaleSession* m_session;
};
