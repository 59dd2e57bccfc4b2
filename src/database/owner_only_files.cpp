#include "database/owner_only_files.h"

#include "helpers/owner_only_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace OwnerOnlyFiles {

void apply(const std::string& databasePath) {
    // An empty file is a valid empty database; creating it here decides its
    // mode before SQLite writes a byte.
    const int fd = ::open(databasePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::close(fd);
    for (const char* suffix : {"", "-wal", "-shm"})
        OwnerOnlyFile::tighten(databasePath + suffix);
}

} // namespace OwnerOnlyFiles
