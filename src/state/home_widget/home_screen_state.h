#pragma once

#include "helpers/json.h"
#include "sale/checkout_map.h"
#include "sale/order_edit.h"
#include "sale/product_add.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>
#include <string>

class Settings;
class ShellEvents;

// The sales screen's state: the cart of the sale being rung up and, for a
// reopened sale, the stored sale's values that the payment pane starts from.
// Every line enters the cart through add(); the cart panel edits lines in
// place and deletes them.
class HomeScreenState : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        Settings* settings = nullptr; // the settings store of the process
        ShellEvents* shell = nullptr; // the installed shell events, at each use
    };

    // A new sale, or the stored sale of an order edit map reopened.
    explicit HomeScreenState(std::optional<Json> orderEditMap = std::nullopt, QObject* parent = nullptr);
    HomeScreenState(std::optional<Json> orderEditMap, Collaborators with, QObject* parent = nullptr);

    Json& cart() { return m_values.cart; }
    const Json& cart() const { return m_values.cart; }
    // The reopened sale's values (a new sale: contact 1 and nothing else).
    const OrderEdit& saleValues() const { return m_values; }
    bool isReopened() const { return m_values.saleId.has_value(); }

    // The values every checkout map of this screen starts from: the stored
    // sale's id (so the checkout updates it), customer, type of service,
    // discount, charge, waiter and table, and the cart.
    CheckoutMap::PanelValues checkoutValues() const;

    // The setting productAdditionMethod, "incQty" while unset.
    std::string getProductAdditionMethod() const;

    // Adds a variation under the addition method read now; announces the
    // change and writes the cart to the console.
    void updateSelectedVariations(const ProductAdd& add);

    // Control + L: the load-data screen; Control + S: the settings screen.
    // Answers whether the key was one of them.
    bool handleShortcut(int key, bool controlHeld);

    // The cart changed by an add (the cart panel announces its own edits).
    void notifyCartChanged() { emit cartChanged(); }

signals:
    void cartChanged();

private:
    Settings& settings() const;
    ShellEvents& shell() const;

    Collaborators m_with;
    OrderEdit m_values;
};
