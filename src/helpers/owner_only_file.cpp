/*
 * Strips group and other permission bits from a file, so 0644 becomes 0600 and 0750 becomes 0700.
 */
#include "helpers/owner_only_file.h"

#include <sys/stat.h>
#include <unistd.h>

void OwnerOnlyFile::tighten(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) == 0)
        return;
    ::chmod(path.c_str(), info.st_mode & 0700);
}
