#pragma once

#include "printing/raw_print_layer.h"

#include <set>
#include <string>
#include <vector>

// A print server in memory, installed while the object lives: its queues are
// listed and open by name, and each job's bytes are kept. A queue can refuse
// jobs as a stopped one does.
class FakeRawPrintLayer : public RawPrintLayer {
public:
    struct Job {
        std::string queue;
        QByteArray bytes;
        std::string documentName;
    };

    FakeRawPrintLayer();
    ~FakeRawPrintLayer() override;
    FakeRawPrintLayer(const FakeRawPrintLayer&) = delete;
    FakeRawPrintLayer& operator=(const FakeRawPrintLayer&) = delete;

    // A queue that the list shows and that opens; a refusing one turns every
    // job away.
    void addQueue(const std::string& name, bool refusing = false);

    QCoro::Task<std::vector<InstalledPrinter>> list() override;
    QCoro::Task<std::string> find(std::string name) override;
    QCoro::Task<RawJobResult> print(std::string name, QByteArray bytes, std::string documentName) override;

    int listCalls() const { return m_listCalls; }
    const std::vector<Job>& jobs() const { return m_jobs; }
    // The bytes of each job sent to that queue, in order.
    std::vector<QByteArray> jobsTo(const std::string& queue) const;

    static constexpr const char* refusedText = "The printer is not accepting jobs.";

private:
    std::vector<InstalledPrinter> m_queues;
    std::set<std::string> m_refusing;
    std::vector<Job> m_jobs;
    int m_listCalls = 0;
};
