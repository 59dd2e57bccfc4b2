/*
 * Builds a CUPS server in a temporary folder, forks and execs it, then polls its socket until the
 * receipt queue is listed. Each printer's device address names a path under "out", where the
 * capture script leaves the job's data under its job id; waitForJob and capturedJobs read that
 * folder and never ask the server. The state is the folder and the child's process id. Once the id
 * is stored after the fork, any early return destroys the object, and its destructor stops the
 * child.
 */
#include "private_cups.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <cups/cups.h>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* cupsdPath = "/usr/sbin/cupsd";

// Replaces the file's content and sets the mode by chmod, so the process's umask has no say in it.
// False when the file cannot be opened or the mode cannot be set.
bool writeFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.close();
    return ::chmod(path.c_str(), mode) == 0;
}

// Writes the job's data to "<path>.<job id>", renamed into place when
// complete so a reader never sees half a job. Called without arguments the
// backend lists no devices.
constexpr const char* captureBackend = R"(#!/bin/sh
[ $# -eq 0 ] && exit 0
out="${DEVICE_URI#capture:}"
cat ${6:+"$6"} > "$out.tmp.$1" && mv "$out.tmp.$1" "$out.$1"
)";

// Ready means that the server both accepts a connection and lists the receipt queue, so one that
// listens without its queues still counts as not ready. The connection attempt gives up after 500
// ms, which keeps the polling in start() moving.
bool answers(const std::string& socket) {
    http_t* http =
        httpConnect2(socket.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 500, nullptr);
    if (!http)
        return false;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    const bool ready = cupsGetDest(PrivateCups::receiptQueue, nullptr, count, dests) != nullptr;
    cupsFreeDests(count, dests);
    httpClose(http);
    return ready;
}

} // namespace

// Failures before the fork leave the process id at -1, so destroying the half-built object removes
// its folder and signals nobody.
std::unique_ptr<PrivateCups> PrivateCups::start(std::string& whyNot) {
    if (::access(cupsdPath, X_OK) != 0) {
        whyNot = "cupsd is not installed (package cups-daemon)";
        return nullptr;
    }
    if (::geteuid() != 0) {
        whyNot = "a private cupsd needs root to run its backends";
        return nullptr;
    }
    std::unique_ptr<PrivateCups> cups(new PrivateCups());
    if (!cups->m_dir.isValid()) {
        whyNot = "no temporary folder for cupsd";
        return nullptr;
    }
    // ServerBin will point at "bin": daemon and filter are links to the installed programs, while
    // backend is a real folder holding the capture script alone. The chmod is needed because
    // QTemporaryDir creates its folder for the owner only, and cupsd runs its helpers as another
    // user who must get through it.
    for (const char* dir :
         {"conf", "spool", "spool/tmp", "state", "cache", "log", "out", "bin", "bin/backend"})
        QDir().mkpath(QString::fromStdString(cups->path(dir)));
    ::chmod(cups->m_dir.path().toLocal8Bit().constData(), 0755);
    ::symlink("/usr/lib/cups/daemon", cups->path("bin/daemon").c_str());
    ::symlink("/usr/lib/cups/filter", cups->path("bin/filter").c_str());

    // The one Listen line names a socket inside the folder, so no port is taken and servers of
    // parallel tests cannot collide.
    const std::string cupsd = "Listen " + cups->socketPath() +
                              "\nLogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                              "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                              "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
    // Spool, state, cache and logs all point into the temporary folder, which keeps an installed
    // server's own files out of play.
    const std::string files =
        "ServerRoot " + cups->path("conf") + "\nRequestRoot " + cups->path("spool") + "\nTempDir " +
        cups->path("spool/tmp") + "\nStateDir " + cups->path("state") + "\nCacheDir " + cups->path("cache") +
        "\nServerBin " + cups->path("bin") + "\nErrorLog " + cups->path("log/error_log") + "\nAccessLog " +
        cups->path("log/access_log") + "\nPageLog " + cups->path("log/page_log") + "\nFileDevice Yes\n";
    // The scheme "capture" makes cupsd run the backend of that name. For example ("Printer",
    // "kitchen", "Idle") gives a device address ending in out/kitchen with Accepting Yes, while
    // "Stopped" gives Accepting No.
    auto queue = [&](const char* tag, const std::string& name, const char* state) {
        return "<" + std::string(tag) + " " + name + ">\nDeviceURI capture:" + cups->path("out") + "/" +
               name + "\nState " + state + "\nAccepting " + (std::string(state) == "Idle" ? "Yes" : "No") +
               "\nShared No\n</" + tag + ">\n";
    };
    const std::string printers = queue("DefaultPrinter", receiptQueue, "Idle") +
                                 queue("Printer", kitchenQueue, "Idle") +
                                 queue("Printer", pausedQueue, "Stopped");
    // The raw type and conversion rule let application/octet-stream data reach the backend
    // unchanged. The backend's mode matters: cupsd runs a backend that group and others cannot
    // access as root, so it may write into "out".
    const bool written =
        writeFile(cups->path("conf/cupsd.conf"), cupsd) &&
        writeFile(cups->path("conf/cups-files.conf"), files) &&
        writeFile(cups->path("conf/printers.conf"), printers, 0600) &&
        writeFile(cups->path("conf/raw.types"), "application/octet-stream\n") &&
        writeFile(cups->path("conf/raw.convs"), "application/octet-stream application/vnd.cups-raw 0 -\n") &&
        writeFile(cups->path("bin/backend/capture"), captureBackend, 0700);
    if (!written) {
        whyNot = "cannot write the cupsd configuration";
        return nullptr;
    }

    // These strings are built before the fork because the child must not allocate memory; it just
    // reads their characters.
    const std::string conf = cups->path("conf/cupsd.conf");
    const std::string filesConf = cups->path("conf/cups-files.conf");
    const std::string output = cups->path("log/cupsd.out");
    // O_CLOEXEC drops this descriptor at exec, while the copies that dup2 makes on standard output
    // and error stay open for cupsd.
    const int outFd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Taken before the fork so the child can tell whether its parent died before the death signal
    // was armed; no signal would come in that case, so the child exits by itself.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        if (outFd >= 0) {
            ::dup2(outFd, STDOUT_FILENO);
            ::dup2(outFd, STDERR_FILENO);
        }
        // -f keeps cupsd in the foreground. Otherwise it would detach into another process, and
        // the id from fork would no longer be the server's.
        const char* argv[] = {cupsdPath, "-f", "-c", conf.c_str(), "-s", filesConf.c_str(), nullptr};
        ::execv(cupsdPath, const_cast<char* const*>(argv));
        ::_exit(127);
    }
    if (outFd >= 0)
        ::close(outFd);
    if (pid < 0) {
        whyNot = "fork failed";
        return nullptr;
    }
    cups->m_pid = pid;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // This call also reaps the child, so the id is cleared at once: the system may give the
        // number to another process, which stop() must not signal.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            cups->m_pid = -1;
            whyNot = "cupsd exited at start: " + cups->logTail();
            return nullptr;
        }
        if (answers(cups->socketPath()))
            return cups;
        QThread::msleep(30);
    }
    whyNot = "cupsd did not answer within 15 s: " + cups->logTail();
    return nullptr; // the destructor stops it
}

PrivateCups::~PrivateCups() {
    stop();
}

// Asks with SIGTERM and waits up to 200 x 25 ms = 5 s, then kills and waits without a limit, so no
// zombie stays behind. The guard makes a second call do nothing and keeps kill() from getting -1
// or 0, which address whole groups of processes.
void PrivateCups::stop() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        QThread::msleep(25);
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

std::string PrivateCups::path(const char* relative) const {
    return m_dir.filePath(QString::fromUtf8(relative)).toStdString();
}

std::string PrivateCups::socketPath() const {
    return path("cups.sock");
}

// Joins the last 1500 bytes of cupsd's own output and of its error log, skipping a log that cannot
// be opened. It has to run before the object goes, as the logs go with the folder.
std::string PrivateCups::logTail() const {
    std::string tail;
    for (const char* log : {"log/cupsd.out", "log/error_log"}) {
        QFile file(QString::fromStdString(path(log)));
        if (file.open(QIODevice::ReadOnly))
            tail += file.readAll().right(1500).toStdString();
    }
    return tail.empty() ? "(no log)" : tail;
}

// Looks at least once, even with a limit of zero. Job 7 on "receipt" is awaited as out/receipt.7;
// the backend's rename means that name appears with the full data, and an empty job gives an empty
// array, not nothing.
std::optional<QByteArray> PrivateCups::waitForJob(const std::string& queue, int jobId,
                                                  std::chrono::milliseconds limit) const {
    const QString file = QString::fromStdString(path("out") + "/" + queue + "." + std::to_string(jobId));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        QFile capture(file);
        if (capture.open(QIODevice::ReadOnly))
            return capture.readAll();
        QThread::msleep(20);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

// The dot in the prefix keeps out queues whose names merely begin the same. A job still being
// written, such as receipt.tmp.7, is not counted.
int PrivateCups::capturedJobs(const std::string& queue) const {
    const QString prefix = QString::fromStdString(queue) + ".";
    int count = 0;
    for (const QString& name : QDir(QString::fromStdString(path("out"))).entryList(QDir::Files))
        count += name.startsWith(prefix) && !name.contains(".tmp.") ? 1 : 0;
    return count;
}
