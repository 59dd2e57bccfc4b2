#pragma once

#include <string>

// Files that hold secrets (the database, the installation settings) are kept
// readable by their owner alone.
namespace OwnerOnlyFile {

// Takes the group's and others' rights off a regular file this process's
// user owns; anything else (a missing file, another user's) is left as it is.
void tighten(const std::string& path);

} // namespace OwnerOnlyFile
