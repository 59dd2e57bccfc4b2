#pragma once

#include "printing/raw_print_layer.h"

// Raw printing through the CUPS server: a ticket goes out as one job in the
// raw format, so no filter touches its bytes. The printer name only ever
// travels as an IPP value, never through a shell. The server calls block, so
// they run on a worker thread.
class CupsRawPrintLayer : public RawPrintLayer {
public:
    QCoro::Task<std::vector<InstalledPrinter>> list() override;
    QCoro::Task<std::string> find(std::string name) override;
    QCoro::Task<RawJobResult> print(std::string name, QByteArray bytes, std::string documentName) override;

    // The server to use: a host name with its port, or the path of a local
    // socket. An empty host returns to the system's default server.
    static void setServer(const std::string& host, int port = 631);
};
