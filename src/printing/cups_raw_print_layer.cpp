/*
 * Lists print queues, checks queue names and submits raw jobs through libcups. Each public
 * coroutine copies the chosen server under a lock, then passes that copy and its arguments to a
 * worker thread and awaits the future. On the worker, a plain function opens its own connection,
 * which the Http deleter closes on every return path. Server failures come back as text, or as an
 * empty list when listing.
 */
#include "printing/cups_raw_print_layer.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrent>

#include <cups/cups.h>

#include <memory>
#include <mutex>
#include <sys/socket.h>

namespace {

struct Server {
    std::string host;
    int port = 631;
};

// Guards g_server. Readers take a copy, so the lock is never held during a network call and a
// later setServer does not affect calls already started.
std::mutex g_serverMutex;
Server g_server;

Server chosenServer() {
    std::lock_guard lock(g_serverMutex);
    return g_server;
}

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

// libcups keeps its defaults per thread, so every call names the server
// itself instead of relying on the thread it happens to run on.
Http connectTo(const Server& server, std::string& error) {
    // With an empty host the stored port is ignored as well: both values come from the libcups
    // defaults.
    const std::string host = server.host.empty() ? cupsServer() : server.host;
    const int port = server.host.empty() ? ippPort() : server.port;
    // The 1 asks for a blocking connection and 5000 is the connect timeout in milliseconds.
    http_t* http = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http)
        error = "Cannot reach the print server: " + std::string(cupsLastErrorString());
    return Http(http);
}

// An option the server did not report reads as an empty string, as std::string must not be built
// from a null pointer.
std::string option(const cups_dest_t& dest, const char* name) {
    const char* value = cupsGetOption(name, dest.num_options, dest.options);
    return value ? value : "";
}

// An unreachable server gives an empty list, the same as a server without printers; the error text
// is dropped here.
std::vector<InstalledPrinter> listOn(const Server& server) {
    std::vector<InstalledPrinter> printers;
    std::string error;
    Http http = connectTo(server, error);
    if (!http)
        return printers;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& dest = dests[i];
        if (dest.instance) // a saved set of options, not a printer of its own
            continue;
        InstalledPrinter printer;
        printer.name = dest.name;
        printer.driver = option(dest, "printer-make-and-model");
        printer.isDefault = dest.is_default != 0;
        const std::string state = option(dest, "printer-state");
        // Options are text, so the state enum is compared as its decimal form. A printer that
        // reports neither option counts as available, since an empty string matches neither value.
        printer.available = state != std::to_string(IPP_PSTATE_STOPPED) &&
                            option(dest, "printer-is-accepting-jobs") != "false";
        printers.push_back(std::move(printer));
    }
    cupsFreeDests(count, dests);
    return printers;
}

// Empty when the server has a queue of that name, else why not.
std::string findOn(const Server& server, const std::string& name) {
    if (name.empty())
        return "No printer name";
    std::string error;
    Http http = connectTo(server, error);
    if (!http)
        return error;
    char uri[HTTP_MAX_URI];
    // The macro escapes special characters in the name. The localhost part only completes the
    // queue's URI; the request itself travels over the connection opened above. A name too long
    // for the buffer also ends here.
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                         "/printers/%s", name.c_str()) < HTTP_URI_STATUS_OK)
        return "Invalid printer name";
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    // cupsDoRequest frees the request itself. Only the status matters, so the response is deleted
    // unread.
    ippDelete(cupsDoRequest(http.get(), request, "/"));
    // IPP success codes run up to OK_CONFLICTING; anything above it is an error.
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        return cupsLastErrorString();
    return {};
}

RawJobResult printOn(const Server& server, const std::string& name, const QByteArray& bytes,
                     const std::string& documentName) {
    RawJobResult result;
    Http http = connectTo(server, result.error);
    if (!http)
        return result;
    const int job = cupsCreateJob(http.get(), name.c_str(), documentName.c_str(), 0, nullptr);
    if (job == 0) {
        result.error = cupsLastErrorString();
        return result;
    }
    result.jobId = job;
    // The chain stops at the first refusal, so no bytes are written for a document that was not
    // started. The final 1 marks this as the job's last document.
    const bool written = cupsStartDocument(http.get(), name.c_str(), job, documentName.c_str(),
                                           CUPS_FORMAT_RAW, 1) == HTTP_STATUS_CONTINUE &&
                         cupsWriteRequestData(http.get(), bytes.constData(),
                                              static_cast<size_t>(bytes.size())) == HTTP_STATUS_CONTINUE;
    const ipp_status_t finished = cupsFinishDocument(http.get(), name.c_str());
    if (!written || finished > IPP_STATUS_OK_CONFLICTING) {
        // The error is read before cancelling, because the cancel request replaces the last error.
        // The job id stays in the result even though the job failed.
        result.error = cupsLastErrorString();
        cupsCancelJob2(http.get(), name.c_str(), job, 0);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

QCoro::Task<std::vector<InstalledPrinter>> CupsRawPrintLayer::list() {
    const Server server = chosenServer();
    auto work = [server]() { return listOn(server); };
    auto future = QtConcurrent::run(work);
    co_return co_await future;
}

QCoro::Task<std::string> CupsRawPrintLayer::find(std::string name) {
    const Server server = chosenServer();
    auto work = [server, name]() { return findOn(server, name); };
    auto future = QtConcurrent::run(work);
    co_return co_await future;
}

QCoro::Task<RawJobResult> CupsRawPrintLayer::print(std::string name, QByteArray bytes,
                                                   std::string documentName) {
    const Server server = chosenServer();
    auto work = [server, name, bytes, documentName]() { return printOn(server, name, bytes, documentName); };
    auto future = QtConcurrent::run(work);
    co_return co_await future;
}

void CupsRawPrintLayer::setServer(const std::string& host, int port) {
    std::lock_guard lock(g_serverMutex);
    g_server = Server{host, port};
}
