#include "printing/ticket_transport.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "printing/network_printer.h"
#include "printing/raw_printer.h"

#include <cmath>

std::chrono::milliseconds TicketTransport::connectTimeout() {
    double seconds = Settings::instance().getDouble(SettingsKeys::printerConnectTimeoutSeconds,
                                                    SettingsKeys::printerConnectTimeoutSecondsDefault);
    if (!std::isfinite(seconds) || seconds <= 0)
        seconds = SettingsKeys::printerConnectTimeoutSecondsDefault;
    return std::chrono::milliseconds(static_cast<long long>(std::min(seconds, 3600.0) * 1000));
}

namespace {

// Hands over bytes that were ready before the printer was reached; a plain
// coroutine taking them by value, so nothing it needs lives in a closure.
QCoro::Task<QByteArray> readyTicketBytes(QByteArray bytes) {
    co_return bytes;
}

} // namespace

QCoro::Task<TransportResult> TicketTransport::sendToNetwork(std::string host, long long port,
                                                            TicketBytes bytes) {
    return sendOverNetwork(std::move(host), port, std::move(bytes), false);
}

QCoro::Task<TransportResult> TicketTransport::sendExactToNetwork(std::string host, long long port,
                                                                 QByteArray bytes) {
    TicketBytes ready = [bytes]() { return readyTicketBytes(bytes); };
    return sendOverNetwork(std::move(host), port, std::move(ready), true);
}

QCoro::Task<TransportResult> TicketTransport::sendOverNetwork(std::string host, long long port,
                                                              TicketBytes bytes, bool exact) {
    TransportResult result;
    NetworkPrinter printer(connectTimeout());
    // Each task is named before it is awaited: GCC 12 mishandles co_await
    // on a conditional expression.
    QCoro::Task<PosPrintResult> connecting =
        exact ? printer.connectBare(host, port) : printer.connect(host, port);
    const PosPrintResult connected = co_await connecting;
    if (!connected.isSuccess()) {
        // The socket's own reason where it gave one: a refused connection is
        // no timeout.
        result.failure = printer.connectError().empty() ? connected.msg() : printer.connectError();
        co_return result;
    }
    result.reached = true;
    const QByteArray ticket = co_await bytes();
    QCoro::Task<std::optional<std::string>> sending =
        exact ? printer.exactBytes(ticket) : printer.rawBytes(ticket);
    const std::optional<std::string> error = co_await sending;
    if (error) {
        result.failure = *error;
        co_return result;
    }
    // Bytes the system took may still be lost when the printer resets the
    // connection: only a connection that lasts the hold counts as printed.
    const std::optional<std::string> dropped = co_await printer.hold(holdAfterLastByte);
    printer.disconnect();
    if (dropped) {
        result.failure = *dropped;
        co_return result;
    }
    result.sent = true;
    co_return result;
}

QCoro::Task<TransportResult> TicketTransport::sendToInstalled(std::string name, TicketBytes bytes) {
    TransportResult result;
    const RawPrinter printer = co_await RawPrinter::open(name);
    if (!printer.isOpen()) {
        result.failure = printer.error();
        co_return result;
    }
    result.reached = true;
    const QByteArray ticket = co_await bytes();
    const RawJobResult job = co_await printer.printBytes(ticket);
    result.sent = job.ok;
    if (!job.ok)
        result.failure = job.error;
    co_return result;
}
