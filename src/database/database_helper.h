#pragma once

#include "database/database.h"

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <mutex>
#include <string>

// The process-wide holder of the open local database: one handle per file
// path, opened at the first call and never closed while the program runs.
class DatabaseHelper {
public:
    static DatabaseHelper& instance();

    // The open handle of "quorbel_pos.db" in the application-support folder,
    // opening (and on first use creating) the file. Writes the path to the
    // setting db_path at every call. Throws when the file cannot be opened,
    // with a SqlError whose text starts with SqlError::damagedPrefix when
    // SQLite's quick check finds the file damaged. The file and its -wal and
    // -shm files are readable by the owner alone.
    QCoro::Task<Database*> database();

    // How many times a file was opened since the start (diagnostics, tests).
    int fileOpens();

    // Closes every open handle (tests, between two application-support folders).
    void closeAllForTests();

    static constexpr const char* fileName = "quorbel_pos.db";
    static constexpr int schemaVersion = 1;

private:
    DatabaseHelper() = default;
    static std::unique_ptr<SqliteConnection> openFile(const std::string& path);
    static void createLookupIndexes(SqliteConnection& connection);

    std::mutex m_mutex;
    std::map<std::string, std::unique_ptr<Database>> m_handles;
    int m_fileOpens = 0;
};
