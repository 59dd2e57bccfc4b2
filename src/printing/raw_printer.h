#pragma once

#include "printing/raw_print_layer.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <string>
#include <vector>

// Raw printing to installed printers through the print layer (CUPS unless
// another is installed): the queues are listed and opened by name, and a
// ticket goes out as one job in the raw format. Each opened printer is its
// own handle, so two print runs at once cannot send to each other's printer.
class RawPrinter {
public:
    static QCoro::Task<std::vector<InstalledPrinter>> list();

    // A handle for the queue of that name; isOpen() is false (and error() says
    // why) when the server has no such queue or cannot be reached.
    static QCoro::Task<RawPrinter> open(std::string name);

    bool isOpen() const { return m_open; }
    const std::string& name() const { return m_name; }
    const std::string& error() const { return m_error; }

    // Sends the bytes as one raw job under the document name.
    QCoro::Task<RawJobResult> printBytes(QByteArray bytes, std::string documentName = "POS Ticket") const;

    // The CUPS server to use: a host name with its port, or the path of a
    // local socket. An empty host returns to the system's default server.
    static void setServer(const std::string& host, int port = 631);

private:
    std::string m_name;
    std::string m_error;
    bool m_open = false;
};
