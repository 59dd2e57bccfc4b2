#pragma once

#include "helpers/json.h"

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

class QTcpSocket;

using FakeHeaders = std::vector<std::pair<std::string, std::string>>;

// One request exactly as it reached the fake: nothing is normalised, so a
// doubled slash or an odd query is seen as the client sent it.
struct RecordedRequest {
    std::string method;
    std::string target;  // the raw request target: path and query
    std::string path;    // the target before "?"
    std::string query;   // the target after "?" (raw), empty when there is none
    FakeHeaders headers; // as sent, in order
    std::string body;

    // The first header of that name (names compared without case).
    std::optional<std::string> header(std::string_view name) const;
    // The headers less those Qt's transport adds on its own (Host,
    // Content-Length, Connection, Accept-Encoding, Accept-Language,
    // User-Agent), names lower-cased; what the client chose to send.
    FakeHeaders appHeaders() const;
    // Query items, percent-decoded, in order.
    FakeHeaders queryItems() const;
    // Form fields of an x-www-form-urlencoded body, percent-decoded, in order.
    FakeHeaders formFields() const;
    // The body parsed as JSON (throws when it is not JSON).
    Json json() const;
};

// How the fake answers one request.
struct FakeReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    int delayMs = 0;   // wait this long before answering
    bool hang = false; // accept the request and never answer
    bool drop = false; // close the connection without any answer
    // Send the body in pieces of trickleBytes with trickleMs between them
    // (a slow download that keeps moving).
    int trickleBytes = 0;
    int trickleMs = 0;
    // How the body's end is marked: Content-Length, chunked transfer coding,
    // or the connection's close (no length at all).
    enum class Framing { Length, Chunked, Close } framing = Framing::Length;
    // Send the head and each piece (trickleBytes, framed) as a packet of its
    // own, as fast as the network takes them, from a thread of the fake's own:
    // the client's pace cannot merge them. trickleMs is not used.
    bool drip = false;

    static FakeReply json(int status, const Json& body);
    static FakeReply text(int status, std::string body, std::string contentType = "text/html");
    static FakeReply empty(int status);
    static FakeReply hanging();
    // {"data":[[[…]]],"x":1} with the list nested `depth` levels deep.
    static FakeReply nested(int status, int depth);
    // The JSON body in ISO-8859-1 (characters past U+00FF become "?"), with
    // the character set named in the Content-Type or not.
    static FakeReply latin1(int status, const Json& body, bool declared);
};

// A fake back-office server on 127.0.0.1. It records every request verbatim
// and answers from a small demo data set that behaves like the real server
// (OAuth password grant, bearer check, sales, registers, cash drawer, master
// data, contacts, products, purchases, opening stock, expenses). Tests
// replace the answer of any path with script().
class FakeBackOffice : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeReply(const RecordedRequest&)>;

    // Demo login values (the tool prints them; tests store them). More
    // users can be added to data()["users"].
    static constexpr const char* demoUsername = "cashier";
    static constexpr const char* demoPassword = "cashier123";
    static constexpr const char* demoClientId = "3";
    static constexpr const char* demoClientSecret = "demo-client-secret";
    static constexpr const char* demoToken = "demo-access-token";

    explicit FakeBackOffice(QObject* parent = nullptr);
    ~FakeBackOffice() override;

    // Listens on 127.0.0.1 at the port (0: an ephemeral one).
    bool listen(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>" (no slash at the end).
    std::string baseUrl() const;

    // Answers the method ("*" for any) at a path, or at a whole target when
    // the text holds "?", with the reply or the handler's reply; replaces
    // the demo answer and any earlier script of the same key. A whole-target
    // script wins over a path script.
    void script(const std::string& method, const std::string& pathOrTarget, FakeReply reply);
    void script(const std::string& method, const std::string& pathOrTarget, Handler handler);
    // The demo answer is made (a sale is stored) but the connection closes
    // before it is sent: the client never learns what became of its request.
    void loseAnswers(const std::string& method, const std::string& path);
    void clearScripts();

    const std::vector<RecordedRequest>& requests() const { return m_requests; }
    // Requests whose path is exactly this text.
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    void clearRequests() { m_requests.clear(); }

    // The demo data (lists served by the master-data paths); tests may edit it.
    Json& data() { return m_data; }
    bool registerOpen() const;

    // The demo data set the fake starts with.
    static Json demoData();

signals:
    void requestRecorded();

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void handle(QTcpSocket* socket, RecordedRequest request);
    void send(QTcpSocket* socket, const FakeReply& reply);
    FakeReply answer(const RecordedRequest& request);
    FakeReply demoAnswer(const RecordedRequest& request);

    // Demo endpoints (fake_back_office_routes.cpp).
    FakeReply token(const RecordedRequest& r);
    FakeReply loggedInUser();
    FakeReply createSell(const RecordedRequest& r, std::optional<long long> id);
    FakeReply storeSell(const RecordedRequest& r, std::optional<long long> id);
    FakeReply deleteSell(long long id);
    FakeReply shippingStatus(const RecordedRequest& r);
    FakeReply products(const RecordedRequest& r, std::optional<long long> id);
    FakeReply saveProduct(const RecordedRequest& r, std::optional<long long> id);
    FakeReply registerReport(const RecordedRequest& r);
    FakeReply openRegister(const RecordedRequest& r);
    FakeReply currentRegister(const RecordedRequest& r);
    FakeReply closeRegister(const RecordedRequest& r);
    FakeReply contacts(const RecordedRequest& r);
    FakeReply saveContact(const RecordedRequest& r, std::optional<long long> id);
    FakeReply listOf(const char* key);
    FakeReply saveExpense(const RecordedRequest& r, std::optional<long long> id, bool remove);
    FakeReply purchases(const RecordedRequest& r);
    FakeReply savePurchase(const RecordedRequest& r);
    FakeReply openingStock(long long productId);
    Json registerDetails(const Json& reg) const;

    void dripPieces(QTcpSocket* socket, std::string head, const FakeReply& reply);

    QTcpServer m_server;
    std::vector<std::thread> m_drips;
    std::atomic<bool> m_stopping{false};
    std::map<QTcpSocket*, std::string> m_buffers;
    std::vector<QPointer<QTcpSocket>> m_hung;
    std::map<std::pair<std::string, std::string>, Handler> m_scripts;
    std::vector<RecordedRequest> m_requests;
    Json m_data;
    long long m_nextId = 1000;
    // Sale posts by their Idempotency-Key: a repeat gets the first answer and
    // stores nothing.
    std::map<std::string, FakeReply> m_idempotent;
};

// A FakeBackOffice on a thread of its own: it answers and records while the
// test's event loop is busy, or after it has ended as a program's does.
class FakeBackOfficeOnThread {
public:
    // `setUp` runs on the fake's thread, before it listens.
    explicit FakeBackOfficeOnThread(const std::function<void(FakeBackOffice&)>& setUp = {});
    ~FakeBackOfficeOnThread();
    FakeBackOfficeOnThread(const FakeBackOfficeOnThread&) = delete;
    FakeBackOfficeOnThread& operator=(const FakeBackOfficeOnThread&) = delete;

    bool listening() const { return !m_baseUrl.empty(); }
    std::string baseUrl() const { return m_baseUrl; }
    // How many requests reached the path so far.
    size_t countTo(const std::string& path) const;
    // Blocks until `count` requests reached the path; false when the limit
    // passes first.
    bool waitForRequests(const std::string& path, size_t count, std::chrono::milliseconds limit) const;
    // The requests that reached the path so far, in order.
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;

private:
    size_t countLocked(const std::string& path) const;

    QThread m_thread;
    QObject* m_anchor = nullptr;        // lives on m_thread
    FakeBackOffice* m_office = nullptr; // lives on m_thread
    std::string m_baseUrl;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<RecordedRequest> m_requests; // in order
};
