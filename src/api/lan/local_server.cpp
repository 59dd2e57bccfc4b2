#include "api/lan/local_server.h"

#include "helpers/installation.h"
#include "helpers/log.h"
#include "helpers/outside_json.h"
#include "helpers/sodium_init.h"
#include "helpers/speech.h"
#include "helpers/timers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QSemaphore>
#include <QThread>

#include <stdexcept>

namespace {

// A text member, its default when absent or null; anything else is refused.
std::string textMember(const Json& body, const char* name, const char* fallback) {
    auto it = body.find(name);
    if (it == body.end() || it->is_null())
        return fallback;
    if (!it->is_string())
        throw std::runtime_error(std::string("\"") + name + "\" is not a text");
    return it->get<std::string>();
}

} // namespace

LocalServer::Options& LocalServer::defaults() {
    static Options options;
    return options;
}

LocalServer::LocalServer(NotificationHelper& helper, QObject* parent)
    : LocalServer(helper, defaults(), parent) {}

LocalServer::LocalServer(NotificationHelper& helper, Options options, QObject* parent)
    : QObject(parent), m_helper(helper), m_options(std::move(options)), m_port(m_options.port) {}

LocalServer::~LocalServer() {
    stop();
}

void LocalServer::stop() {
    if (!m_thread)
        return;
    // Nothing more crosses over, and a handling under way finds no worker to
    // answer through. The worker closes its connections as its thread ends.
    *m_handingOn = false;
    m_worker = nullptr;
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
    // What was handed on and waits in this object's queue is never run (each
    // also checks the flag); dropping it now frees what a flood queued.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    m_waiting.clear();
    m_nextQueued = false;
}

QCoro::Task<void> LocalServer::start() {
    if (m_thread)
        co_return;
    // Read here, on the main thread, once: the worker keeps its own copies.
    ensureSodium();
    std::string key = Installation::notificationKey();
    const bool withoutKey = key.empty();
    const Timers::Durations& durations = Timers::durations();
    const LanServerWorker::Limits limits{.requestLineMs = durations.lanRequestLineMs,
                                         .requestMs = durations.lanRequestMs,
                                         .settleMs = durations.lanSettleMs,
                                         .sweepMs = durations.lanSweepMs,
                                         .acceptPauseMs = durations.lanAcceptPauseMs,
                                         .handlingMs = durations.lanHandlingMs};
    // Every hand-off goes through this object's queue, so it runs on this
    // object's thread and is dropped once this object has gone or stopped.
    m_handingOn = std::make_shared<std::atomic<bool>>(true);
    LanServerWorker::HandOff handOff = [this, handingOn = m_handingOn](quint64 id, std::string body,
                                                                       std::string what) {
        if (!*handingOn)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, handingOn, id, body = std::move(body), what = std::move(what)]() mutable {
                if (!*handingOn)
                    return;
                m_waiting.push_back(Waiting{id, std::move(body), std::move(what)});
                startNextSoon();
            },
            Qt::QueuedConnection);
    };
    // Queued after its hand-off, so it finds the hand-off waiting or begun.
    LanServerWorker::GiveUp giveUp = [this, handingOn = m_handingOn](quint64 id) {
        if (!*handingOn)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, handingOn, id] {
                if (*handingOn)
                    std::erase_if(m_waiting, [id](const Waiting& waiting) { return waiting.id == id; });
            },
            Qt::QueuedConnection);
    };
    struct Started {
        QSemaphore ready;
        std::optional<std::string> error;
        quint16 port = 0;
        LanServerWorker* worker = nullptr;
    };
    auto started = std::make_shared<Started>();
    m_thread.reset(
        QThread::create([started, key = std::move(key), limits, now = m_options.now,
                         handOff = std::move(handOff), giveUp = std::move(giveUp), gauges = &m_gauges,
                         address = m_options.address, port = m_options.port]() mutable {
            // Made on this thread, so the server, its sockets and its timers live here.
            LanServerWorker worker(std::move(key), limits, std::move(now), std::move(handOff),
                                   std::move(giveUp), *gauges);
            started->error = worker.listen(address, port);
            started->port = worker.serverPort();
            if (!started->error)
                started->worker = &worker;
            const bool listening = !started->error;
            started->ready.release();
            if (!listening)
                return;
            QEventLoop loop;
            loop.exec();
        }));
    m_thread->setObjectName(QStringLiteral("LAN server"));
    m_thread->start();
    // Binding takes no time; a thread that never got going (the system
    // refused it one) must not hold the window.
    if (!started->ready.tryAcquire(1, startLimitMs)) {
        *m_handingOn = false;
        // Its loop, if it ever gets there, ends at once.
        m_thread->quit();
        m_thread->wait();
        m_thread.reset();
        throw std::runtime_error("the LAN server's thread did not start within " +
                                 std::to_string(startLimitMs / 1000) + " s");
    }
    if (started->error) {
        m_thread->wait();
        m_thread.reset();
        throw std::runtime_error("cannot listen on " + m_options.address.toString().toStdString() + ":" +
                                 std::to_string(m_options.port) + ": " + *started->error);
    }
    m_worker = started->worker;
    m_port = started->port;
    if (withoutKey)
        Log::line("⚠️ LAN notifications are open to every machine on the network: no notification_key "
                  "is set in installation.json");
    const std::string address = NetworkHelper::getLocalIp(m_options.interfaces);
    Log::line("✅ Server running on http://" + address + ":" + std::to_string(m_port));
}

void LocalServer::startNextSoon() {
    if (m_nextQueued || m_waiting.empty())
        return;
    m_nextQueued = true;
    QMetaObject::invokeMethod(this, &LocalServer::startNext, Qt::QueuedConnection);
}

void LocalServer::startNext() {
    m_nextQueued = false;
    if (m_waiting.empty() || !m_worker)
        return;
    Waiting next = std::move(m_waiting.front());
    m_waiting.pop_front();
    // Queued before this one runs, so the next starts on the loop's next turn
    // whatever this one does.
    startNextSoon();
    handle(next.id, std::move(next.body), std::move(next.what));
}

QCoro::Task<void> LocalServer::handle(quint64 id, std::string body, std::string what) {
    QPointer<LocalServer> self(this);
    int status = 200;
    std::string text = "✅ Notification shown";
    try {
        const Json parsed = JsonUtil::parseOutside(body);
        if (!parsed.is_object())
            throw std::runtime_error("the body is not a JSON object");
        const std::string title = textMember(parsed, "title", "New Message");
        const std::string message = textMember(parsed, "message", "You received a message");
        QCoro::Task<void> showing = m_helper.showNotification(message, title);
        co_await std::move(showing);
        try {
            // Named, not temporaries of the co_await: GCC 12 destroys those twice.
            const SpeechOptions options;
            QCoro::Task<void> speaking = Speech::instance().speak(message, options);
            co_await std::move(speaking);
        } catch (const std::exception& e) {
            Log::line(std::string("⚠️ The notification is not spoken: ") + e.what());
        }
    } catch (const std::exception& e) {
        Log::line(std::string("❌ LAN notification not shown: ") + e.what());
        status = 500;
        text = "Internal Server Error";
    }
    if (!self || !self->m_worker)
        co_return;
    LanServerWorker* worker = self->m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, id, status, text, what] { worker->answerHandedOn(id, status, text, what); },
        Qt::QueuedConnection);
}
