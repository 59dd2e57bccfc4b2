#pragma once

#include <string>

// The local database holds customers, sales, password hashes and sealed
// secrets, so the file and its -wal and -shm companions are kept readable by
// their owner alone, like settings.json and secret.key.
namespace OwnerOnlyFiles {

// Creates the database file empty with mode 0600 when it does not exist yet
// (SQLite then gives the -wal and -shm files it creates the same mode), and
// takes the group's and others' rights off the file and its companions that
// exist. Failures are left to the open that follows to report.
void apply(const std::string& databasePath);

} // namespace OwnerOnlyFiles
