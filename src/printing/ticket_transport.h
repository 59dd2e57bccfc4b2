#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <string>

// Makes a ticket's bytes; called only once the printer was reached.
using TicketBytes = std::function<QCoro::Task<QByteArray>()>;

struct TransportResult {
    // The printer was connected or opened (and the bytes were made).
    bool reached = false;
    // Every byte was handed over (for a network printer: the printer
    // acknowledged every byte and kept the connection until we closed it).
    bool sent = false;
    // What went wrong; for a printer not reached, the reason it was not.
    std::string failure;
};

// The two ways a ticket reaches a printer. Printer failures come back in the
// result; an error raised while making the bytes propagates to the caller
// (with the connection closed).
class TicketTransport {
public:
    // A network printer keeps its connection this long after the last byte.
    static constexpr std::chrono::milliseconds holdAfterLastByte{300};

    // The limit on connecting to a network printer, on stalling while
    // sending to it and on waiting for it to acknowledge the ticket, from
    // the settings.
    static std::chrono::milliseconds connectTimeout();

    // Connects for this ticket; the printer receives ESC @, then FS . and the
    // bytes. Not reached: the failure is the socket's reason ("Connection
    // refused"), or the client's result text when the time limit ran out.
    static QCoro::Task<TransportResult> sendToNetwork(std::string host, long long port, TicketBytes bytes);
    // Connects as sendToNetwork but sends exactly the bytes, with no
    // initialisation before them (a drawer pulse on its own).
    static QCoro::Task<TransportResult> sendExactToNetwork(std::string host, long long port,
                                                           QByteArray bytes);

    // Opens the installed printer by name and sends the bytes as one raw job,
    // exactly as made.
    static QCoro::Task<TransportResult> sendToInstalled(std::string name, TicketBytes bytes);

private:
    // Both network sends: `exact` skips the initialisation on connecting and
    // the FS . before the bytes.
    static QCoro::Task<TransportResult> sendOverNetwork(std::string host, long long port, TicketBytes bytes,
                                                        bool exact);
};
