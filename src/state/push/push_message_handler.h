#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class DesktopNotifications;
class Settings;
class ShellEvents;
class Speech;

// What the push socket does with each message it decodes: a registration
// confirmation is shown; a shipping-status change updates the stored sale
// and is spoken, shown, notified and acknowledged. The socket keeps the
// handler for the life of the process, so it holds everything it uses and
// never reaches the top bar that made it.
class PushMessageHandler : public std::enable_shared_from_this<PushMessageHandler> {
public:
    using ShippingUpdate = std::function<QCoro::Task<bool>(
        std::optional<long long> waiterId, std::string saleId, std::optional<std::string> shippingStatus)>;

    // What the handler talks to; each one left empty is the real one, taken
    // at each use.
    struct Collaborators {
        ShippingUpdate updateShippingStatus; // SellController, skipping the back office
        Settings* settings = nullptr;        // where the acknowledgement host is read
        ShellEvents* shell = nullptr;
        Speech* speech = nullptr;
        DesktopNotifications* notifications = nullptr;
        int speechDelayMs = 100;
    };

    PushMessageHandler(std::string firstName, std::string role);
    PushMessageHandler(std::string firstName, std::string role, Collaborators with);

    // Handles one message in a run of its own; a message whose parts do not
    // fit ends its handling with a console line.
    QCoro::Task<void> handle(Json message);

    // The text spoken, shown and notified for a shipping-status change.
    static std::string composeText(const Json& notification);

    static constexpr const char* acknowledgementPath = "/websocket_push_notification.php";

private:
    void _speakText(const std::string& text);
    void _showSnackBar(const std::string& text);
    QCoro::Task<void> acknowledge(Json insertId, Json userId);
    ShellEvents& shell() const;

    std::string m_firstName;
    std::string m_role;
    Collaborators m_with;
};
