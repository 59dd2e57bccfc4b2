#include "database/owner_only_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void tighten(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 077) == 0)
        return;
    ::chmod(path.c_str(), info.st_mode & 0700);
}
} // namespace

namespace OwnerOnlyFiles {

void apply(const std::string& databasePath) {
    // An empty file is a valid empty database; creating it here decides its
    // mode before SQLite writes a byte.
    const int fd = ::open(databasePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::close(fd);
    for (const char* suffix : {"", "-wal", "-shm"})
        tighten(databasePath + suffix);
}

} // namespace OwnerOnlyFiles
