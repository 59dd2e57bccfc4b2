/*
 * Turns a queue name into a handle, then forwards each job to whichever layer is current at that
 * moment, not the one that opened the handle. A handle that is not open answers with an error and
 * never reaches the layer.
 */
#include "printing/raw_printer.h"

#include "printing/cups_raw_print_layer.h"

QCoro::Task<std::vector<InstalledPrinter>> RawPrinter::list() {
    co_return co_await RawPrintLayer::current().list();
}

QCoro::Task<RawPrinter> RawPrinter::open(std::string name) {
    RawPrinter printer;
    printer.m_name = name;
    printer.m_error = co_await RawPrintLayer::current().find(std::move(name));
    // An empty error text is the only sign of success here.
    printer.m_open = printer.m_error.empty();
    co_return printer;
}

QCoro::Task<RawJobResult> RawPrinter::printBytes(QByteArray bytes, std::string documentName) const {
    if (!m_open) {
        RawJobResult notOpen;
        notOpen.error = "Printer not open";
        co_return notOpen;
    }
    co_return co_await RawPrintLayer::current().print(m_name, std::move(bytes), std::move(documentName));
}

void RawPrinter::setServer(const std::string& host, int port) {
    CupsRawPrintLayer::setServer(host, port);
}
