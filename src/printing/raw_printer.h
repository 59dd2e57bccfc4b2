#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <string>
#include <vector>

// One print queue of the system's print server.
struct InstalledPrinter {
    std::string name;
    std::string driver;
    bool isDefault = false;
    // Neither stopped nor refusing jobs.
    bool available = false;
};

// The outcome of one raw print job.
struct RawJobResult {
    bool ok = false;
    int jobId = 0;
    std::string error;
};

// Raw printing to installed printers through the CUPS server: the queues are
// listed and opened by name, and a ticket goes out as one job in the raw
// format, so no filter touches its bytes. The printer name only ever travels
// as an IPP value, never through a shell. Each opened printer is its own
// handle, so two print runs at once cannot send to each other's printer. The
// server calls block, so they run on a worker thread.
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

    // The server to use: a host name with its port, or the path of a local
    // socket. An empty host returns to the system's default server.
    static void setServer(const std::string& host, int port = 631);

private:
    std::string m_name;
    std::string m_error;
    bool m_open = false;
};
