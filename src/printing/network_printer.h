#pragma once

#include "printing/pos_print_result.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class QTcpSocket;

// A TCP connection to a network receipt printer, opened for one ticket.
class NetworkPrinter {
public:
    // `timeout` bounds the connection attempt, any stall while the printer
    // takes the bytes and the wait for its acknowledgements, so a
    // switched-off printer cannot hold a sale.
    explicit NetworkPrinter(std::chrono::milliseconds timeout);
    ~NetworkPrinter();
    NetworkPrinter(const NetworkPrinter&) = delete;
    NetworkPrinter& operator=(const NetworkPrinter&) = delete;

    // Success once the connection is open (the printer initialisation is then
    // written); the timeout code for every failure: a refused connection, a
    // failed name look-up, a port outside 1..65535 or the time limit.
    QCoro::Task<PosPrintResult> connect(std::string host, long long port);
    // The same without the printer initialisation: the connection carries
    // only what is written later (a drawer pulse on its own).
    QCoro::Task<PosPrintResult> connectBare(std::string host, long long port);

    // What a ticket comes to when the printer never acknowledged all of it
    // within the time limit.
    static constexpr const char* notTaken = "not taken by the printer";

    // Writes FS . and the bytes, and completes once the printer acknowledged
    // every byte (where the system tells; elsewhere once the system took
    // them). Nothing on success, else what went wrong.
    QCoro::Task<std::optional<std::string>> rawBytes(QByteArray bytes);
    // Writes exactly the bytes, nothing before them; completes as rawBytes.
    QCoro::Task<std::optional<std::string>> exactBytes(QByteArray bytes);

    // Keeps the connection open for `duration` after the last byte, watching
    // it: nothing when the printer kept it that long, else what went wrong (a
    // printer that resets or drops the connection may have lost the ticket).
    QCoro::Task<std::optional<std::string>> hold(std::chrono::milliseconds duration);

    // Closes the connection. Bytes already handed to the system still reach
    // the printer.
    void disconnect();

    // Why the last connect failed when the socket said so ("Connection
    // refused"); empty after a success or when the time limit ran out.
    const std::string& connectError() const { return m_connectError; }

private:
    QCoro::Task<PosPrintResult> open(std::string host, long long port, bool initialise);
    QCoro::Task<std::optional<std::string>> drain();
    // Waits, within the time limit, until the system's send queue is empty.
    QCoro::Task<std::optional<std::string>> acknowledged();

    std::unique_ptr<QTcpSocket> m_socket;
    std::chrono::milliseconds m_timeout;
    std::string m_connectError;
};
