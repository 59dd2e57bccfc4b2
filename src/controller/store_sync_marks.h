#pragma once

#include "controller/sync_marks.h"
#include "database/sale_post_marks.h"

// The marks of the store that selectedServer names: the synchronised mark in
// its sells table, the key and the "sent, answer unknown" mark in the marks
// file, under the store family and the sale's id.
class StoreSyncMarks : public SyncMarks {
public:
    explicit StoreSyncMarks(SalePostMarks file = SalePostMarks());

    // One for the process on the default file.
    static SyncMarks& shared();

    std::string idempotencyKey(const SaleRef& sale, bool fresh) override;
    void markSent(const SaleRef& sale) override;
    void clearSent(const SaleRef& sale) override;
    bool isSent(const SaleRef& sale) override;
    QCoro::Task<bool> markSynchronised(SaleRef sale, long long onlineId) override;

private:
    SalePostMarks::Mark current(const std::string& entry, bool fresh);

    SalePostMarks m_file;
};
