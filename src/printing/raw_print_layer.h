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

// The print service behind RawPrinter: list the queues, look one up by name,
// print one raw job. The CUPS server unless another layer is installed, which
// lets screens that print be driven without a print server.
class RawPrintLayer {
public:
    virtual ~RawPrintLayer() = default;

    virtual QCoro::Task<std::vector<InstalledPrinter>> list() = 0;
    // Empty when the server has a queue of that name, else why not.
    virtual QCoro::Task<std::string> find(std::string name) = 0;
    // Sends the bytes unchanged as one raw job to the named queue.
    virtual QCoro::Task<RawJobResult> print(std::string name, QByteArray bytes, std::string documentName) = 0;

    // The layer in use.
    static RawPrintLayer& current();
    // Installs a layer for the process; nullptr returns to CUPS.
    static void install(RawPrintLayer* layer);
};
