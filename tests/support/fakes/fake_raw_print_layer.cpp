/*
 * Keeps queues, refusing names and accepted jobs in memory and answers each call from them without
 * suspending. print() looks only at the refusing names, so whether a queue exists is learned from
 * find(), not from print().
 */
#include "fake_raw_print_layer.h"

#include <algorithm>

FakeRawPrintLayer::FakeRawPrintLayer() {
    RawPrintLayer::install(this);
}

FakeRawPrintLayer::~FakeRawPrintLayer() {
    // Another layer installed in the meantime stays in place.
    if (&RawPrintLayer::current() == this)
        RawPrintLayer::install(nullptr);
}

void FakeRawPrintLayer::addQueue(const std::string& name, bool refusing) {
    InstalledPrinter queue;
    queue.name = name;
    queue.driver = "Local Raw Printer";
    // The first queue added becomes the default one.
    queue.isDefault = m_queues.empty();
    queue.available = !refusing;
    m_queues.push_back(queue);
    if (refusing)
        m_refusing.insert(name);
}

QCoro::Task<std::vector<InstalledPrinter>> FakeRawPrintLayer::list() {
    ++m_listCalls;
    // A copy: co_return moves from the value it is given.
    std::vector<InstalledPrinter> queues = m_queues;
    co_return queues;
}

QCoro::Task<std::string> FakeRawPrintLayer::find(std::string name) {
    const bool known = std::any_of(m_queues.begin(), m_queues.end(),
                                   [&](const InstalledPrinter& queue) { return queue.name == name; });
    // An empty string means the queue exists; otherwise the text is the error.
    co_return known ? std::string() : "The printer or class does not exist.";
}

QCoro::Task<RawJobResult> FakeRawPrintLayer::print(std::string name, QByteArray bytes,
                                                   std::string documentName) {
    RawJobResult result;
    if (m_refusing.count(name)) {
        result.error = refusedText;
        co_return result;
    }
    m_jobs.push_back(Job{name, bytes, documentName});
    result.ok = true;
    // The job is already stored, so ids start at 1; a refused job is not kept and uses up no id.
    result.jobId = static_cast<int>(m_jobs.size());
    co_return result;
}

std::vector<QByteArray> FakeRawPrintLayer::jobsTo(const std::string& queue) const {
    std::vector<QByteArray> found;
    for (const auto& job : m_jobs)
        if (job.queue == queue)
            found.push_back(job.bytes);
    return found;
}
