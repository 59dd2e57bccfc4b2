#pragma once

#include "controller/sync_marks.h"
#include "database/sale_post_marks.h"

#include <memory>
#include <optional>
#include <string>

class MSSQLConnection;
class SalePostFile;
class SalePostMSSQL;
class SalePostTable;

// The marks of the store that holds the sale: the synchronised mark in its
// sells table, the key and the claim in its sale_posts table. A SQL
// Server database without that table keeps them in this till's marks file,
// as before the table. What an earlier version left in the file is taken
// over into a family's table the first time the family is used, for the
// sales the store holds only; a "sent" mark an earlier version left on a
// synchronised sale goes then too. A marks file found damaged then is kept
// aside, and every sale waiting to be sent without a mark of its own is
// marked "sent, answer unknown": what the file held of it is not known.
class StoreSyncMarks : public SyncMarks {
public:
    explicit StoreSyncMarks(SalePostMarks file = SalePostMarks());
    StoreSyncMarks(SalePostMarks file, MSSQLConnection& connection);
    ~StoreSyncMarks() override;

    // One for the process on the default file and connection.
    static SyncMarks& shared();
    // A test's program starts anew: the shared marks make their first use
    // of each family again.
    static void resetSharedForTests();

    QCoro::Task<void> newSale(SaleRef sale) override;
    QCoro::Task<SendClaim> claim(SaleRef sale, bool anyway) override;
    QCoro::Task<void> release(SaleRef sale) override;
    QCoro::Task<void> noteTaken(SaleRef sale) override;
    QCoro::Task<std::optional<Row>> find(SaleRef sale) override;
    QCoro::Task<bool> markSynchronised(SaleRef sale, long long onlineId) override;
    QCoro::Task<bool> settle(SaleRef sale, std::optional<long long> onlineId) override;
    QCoro::Task<void> beforeEdit(SaleRef sale) override;
    std::optional<std::string> takeNotice() override;

    // What the cashier is told of a damaged marks file: where it was, where
    // it is kept, and how many sales it left "answer unknown".
    static std::string damagedFileText(const std::string& path, const std::string& kept, long long held);

private:
    static StoreSyncMarks& sharedMarks();

    // The marks of the sale's family, after taking over the file's entries
    // of it.
    QCoro::Task<SalePostStore*> store(const SaleRef& sale);
    QCoro::Task<void> takeOver(SalePostTable& store, std::string prefix, bool& done);
    // The first use of the file as the SQL Server family's marks.
    QCoro::Task<void> checkFile(bool& done);
    // Where a damaged file was, where it is kept, and what it left unknown.
    void noteDamaged(const std::string& path, const std::string& kept, long long held);
    // Once for each of the family's stores: its synchronised sales' "sent"
    // marks go before anything reads them.
    QCoro::Task<void> clearSynchronised(SalePostStore& store, bool& done);

    SalePostMarks m_file;
    MSSQLConnection& m_connection;
    std::unique_ptr<SalePostTable> m_local;
    std::unique_ptr<SalePostMSSQL> m_server;
    std::unique_ptr<SalePostFile> m_serverFile;
    bool m_localTakenOver = false;
    bool m_serverTakenOver = false;
    bool m_serverHasTable = false;
    bool m_localCleared = false;
    bool m_serverCleared = false;
    bool m_serverFileCleared = false;
    bool m_serverFileChecked = false;
    // Told once, on the unsynchronised sales' page.
    std::optional<std::string> m_notice;
};
