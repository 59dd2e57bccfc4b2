/*
 * Carries a decoded push message through its effects, one after the other. handle filters the
 * message by its status and type fields, checks the parts it needs, and waits for the shipping
 * status update before it announces anything. One composed text then goes to the delayed speech,
 * the snack bar and the desktop notification, and the acknowledgement is posted last. Messages
 * that do not fit return early, before the sale is touched. Collaborators given by the caller take
 * precedence over the shared instances.
 */
#include "state/push/push_message_handler.h"

#include "api/http_client.h"
#include "controller/sell_controller.h"
#include "helpers/clock.h"
#include "helpers/desktop_notifications.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/speech.h"
#include "helpers/timers.h"
#include "shell/shell_events.h"

#include <QCoreApplication>
#include <QString>

#include <stdexcept>

namespace {

// The default update when the caller gives none. The arguments come by value and the controller is
// a local, so all of them stay in the coroutine's frame until the update ends.
QCoro::Task<bool> storeShippingStatus(std::optional<long long> waiterId, std::string saleId,
                                      std::optional<std::string> shippingStatus) {
    SellController controller;
    co_return co_await controller.updateSellShippingStatusController(true, waiterId, std::move(saleId),
                                                                     std::move(shippingStatus));
}

// Gives null for a missing key and for a value that is not an object, so callers need a single
// test. The pointer leads into the given object and is valid only as long as that object is.
const Json* member(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A value as the composed text writes it: text as it is, a missing one as "null".
std::string asText(const Json* value) {
    if (!value || value->is_null())
        return "null";
    // Text goes out without its JSON quotes, while other values are written as JSON: the number 42
    // becomes "42".
    return value->is_string() ? value->get<std::string>() : value->dump();
}

bool isText(const Json* value, const char* expected) {
    return value && value->is_string() && value->get<std::string>() == expected;
}

QCoro::Task<void> speakWith(Speech* speech, std::string text) {
    // The speech runs detached from the timer with nobody awaiting it, so an exception has to be
    // caught and logged here.
    try {
        Speech& engine = speech ? *speech : Speech::instance();
        const SpeechOptions voice; // en-US, volume 1.0, rate 0.5, pitch 1.0
        co_await engine.speak(std::move(text), voice);
    } catch (const std::exception& e) {
        Log::line(std::string("TTS Error: ") + e.what());
    }
}

} // namespace

PushMessageHandler::PushMessageHandler(std::string firstName, std::string role)
    : PushMessageHandler(std::move(firstName), std::move(role), Collaborators()) {}

PushMessageHandler::PushMessageHandler(std::string firstName, std::string role, Collaborators with)
    : m_firstName(std::move(firstName)), m_role(std::move(role)), m_with(std::move(with)) {
    // Filled in once here, so handle can call the function without testing it for null.
    if (!m_with.updateShippingStatus)
        m_with.updateShippingStatus = storeShippingStatus;
}

ShellEvents& PushMessageHandler::shell() const {
    return m_with.shell ? *m_with.shell : ShellEvents::installed();
}

std::string PushMessageHandler::composeText(const Json& notification) {
    return "Invoice " + asText(member(notification, "invoice_no")) + ": the delivery status " +
           asText(member(notification, "shipping_status")) + " has been updated by " +
           asText(member(notification, "sender_name")) + ".";
}

QCoro::Task<void> PushMessageHandler::handle(Json message) {
    // The socket may drop its copy of the handler while this run waits.
    const std::shared_ptr<PushMessageHandler> self = shared_from_this();
    // This branch does not return: a registration that also has the type "notification" goes on
    // through the checks below.
    if (isText(member(message, "status"), "registered"))
        _showSnackBar("WebSocket Registered!\nUser: " + m_firstName + " | Role: " + m_role);
    if (!isText(member(message, "type"), "notification"))
        co_return;
    // The pointer leads into message, which the coroutine holds by value, so it stays valid across
    // the waits below.
    const Json* notification = member(message, "message");
    if (!notification)
        co_return;
    if (!notification->is_object()) {
        Log::line("❌ Push notification ignored: its message is not an object");
        co_return;
    }
    if (!isText(member(*notification, "type"), "shipping_status_update"))
        co_return;

    const Json* status = member(*notification, "shipping_status");
    const Json* waiter = member(*notification, "res_waiter_id");
    // A missing or null status passes this test and is sent on as no value; only a present value
    // of another kind ends the handling. The waiter id below follows the same rule.
    if (status && !status->is_null() && !status->is_string()) {
        Log::line("❌ Push notification ignored: the shipping status is not text");
        co_return;
    }
    if (waiter && !waiter->is_null() && !waiter->is_number_integer()) {
        Log::line("❌ Push notification ignored: the waiter id is not an integer");
        co_return;
    }
    std::optional<std::string> shippingStatus;
    if (status && status->is_string())
        shippingStatus = status->get<std::string>();
    std::optional<long long> waiterId;
    if (waiter && waiter->is_number_integer())
        waiterId = waiter->get<long long>();
    const std::string saleId = asText(member(*notification, "transaction_id"));
    const ShippingUpdate update = m_with.updateShippingStatus;
    const bool stored = co_await update(waiterId, saleId, shippingStatus);
    // A false result is only logged; the announcement and the acknowledgement still follow.
    if (!stored)
        Log::line("⚠️ The shipping status of sale " + saleId + " was not stored");

    const std::string text = composeText(*notification);
    _speakText(text);
    _showSnackBar(text);
    // The remainder keeps the id between 0 and 99999, which fits an int: at 1700000123456
    // milliseconds it is 23456. The ids start over every 100 seconds.
    const int id = static_cast<int>((Clock::instance().now().microsSinceEpoch() / 1000) % 100000);
    DesktopNotifications& notifications =
        m_with.notifications ? *m_with.notifications : DesktopNotifications::instance();
    // The service may read markup in a body: the text is shown as it came.
    const std::string body = QString::fromStdString(text).toHtmlEscaped().toStdString();
    co_await notifications.show(id, "Shipping Status", body);

    const Json* insertId = member(message, "insertId");
    const Json* userId = member(message, "user_id");
    // Both ids must be present, and they are passed on as JSON values, so a number stays a number
    // in the acknowledgement.
    if (insertId && userId)
        co_await acknowledge(*insertId, *userId);
}

void PushMessageHandler::_speakText(const std::string& text) {
    Speech* speech = m_with.speech;
    // The timer's function captures the engine pointer and a copy of the text, not this, so it can
    // fire after the handler is gone. An engine given by the caller must therefore outlive the
    // delay.
    Timers::singleShot(m_with.speechDelayMs, QCoreApplication::instance(),
                       [speech, text] { speakWith(speech, text); });
}

void PushMessageHandler::_showSnackBar(const std::string& text) {
    shell().showMessage(text, MessageKind::success, 3000);
}

QCoro::Task<void> PushMessageHandler::acknowledge(Json insertId, Json userId) {
    Settings& settings = m_with.settings ? *m_with.settings : Settings::instance();
    std::string host = settings.getString(SettingsKeys::addressLookupHost, "");
    // The path begins with its own slash, so "host//" is cut to "host" before joining. A setting
    // made only of slashes ends up empty and counts as not set.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (host.empty()) {
        Log::line(std::string("❌ Notification not acknowledged: the setting ") +
                  SettingsKeys::addressLookupHost + " is not set");
        co_return;
    }
    Json body = Json::object();
    body["action"] = "acknowledge_notification";
    body["insert_id"] = insertId;
    body["user_id"] = userId;
    const std::string url = host + acknowledgementPath;
    HttpHeaders headers;
    headers.emplace_back("Content-Type", "application/json");
    const std::string text = body.dump();
    try {
        // The reply's content is not examined. An exception is logged and stops here, so a failed
        // acknowledgement does not make handle fail after the user has been notified.
        const HttpResponse reply = co_await HttpClient::send(HttpClient::Method::Post, url, headers, text);
        (void)reply;
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Notification not acknowledged: ") + e.what());
    }
}
