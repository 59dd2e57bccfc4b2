#pragma once

#include <string>

// Where the program keeps its files: the application-support folder (settings,
// key file, local database, installation settings).
namespace AppPaths {

// The folder, created when missing (mode 0700). Taken from the environment
// variable QUORBELPOS_HOME when set, else the platform's application-data
// folder, which the first call makes its owner's only when others could get
// in (saying so on the console); a folder named by QUORBELPOS_HOME keeps its
// mode, with a warning on the console when others can get in.
std::string supportDir();

// Points the program at another folder (tests use a fresh one per test),
// created as above when missing.
void setSupportDirOverride(const std::string& dir);
// Back to the folder the environment gives, looked up again at the next call.
void clearSupportDirOverride();

// supportDir() joined with a file name.
std::string file(const std::string& name);

} // namespace AppPaths
