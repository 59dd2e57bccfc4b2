#pragma once

#include "helpers/json.h"
#include "helpers/messenger_key.h"
#include "helpers/navigator_key.h"

#include <functional>
#include <string>
#include <vector>

class MSSQLConnection;

// The seams a finished checkout goes through, recorded: the printer's five
// arguments, the routes the navigator was given and the message-bar texts.
class SaleSeams : public NavigatorState, public MessengerState {
public:
    struct Print {
        Json payload;
        bool customer = false;
        bool modified = false;
        Json previousQuantities;
        std::string title;
    };

    SaleSeams();
    ~SaleSeams() override;

    void push(const Route& route) override { m_routes.push_back(route); }
    void pushReplacement(const Route& route) override;
    void pop() override {}
    void showMessage(const std::string& text, int) override { m_messages.push_back(text); }

    // When set, the printer throws this text after recording the call.
    std::string printerError;
    // Called when the navigator replaces the top screen.
    std::function<void()> onNavigate;

    const std::vector<Print>& prints() const { return m_prints; }
    const std::vector<Route>& routes() const { return m_routes; }
    const std::vector<std::string>& messages() const { return m_messages; }
    std::string allMessages() const;

private:
    std::vector<Print> m_prints;
    std::vector<Route> m_routes;
    std::vector<std::string> m_messages;
};

// A small catalogue in the local store at location 1 (selected): products
// 1 to `count`, each with one variation (id 100 + n, price 10 + n), those in
// `withWarranty` under warranty 1 ("6 Months"); cash (account 5), card
// (account 6) and custom_pay_2 (account 7) as the location's methods.
void seedSaleCatalogue(int count, const std::vector<int>& withWarranty);
// The same catalogue in a SQL Server store.
void seedSaleCatalogue(MSSQLConnection& connection, int count, const std::vector<int>& withWarranty);
