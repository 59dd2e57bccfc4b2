#pragma once

#include <string>

// Where the program keeps its files: the application-support folder (settings,
// key file, local database, installation settings).
namespace AppPaths {

// The folder, created when missing. Taken from the environment variable
// QUORBELPOS_HOME when set, else the platform's application-data folder.
std::string supportDir();

// Points the program at another folder (tests use a fresh one per test).
void setSupportDirOverride(const std::string& dir);
void clearSupportDirOverride();

// supportDir() joined with a file name.
std::string file(const std::string& name);

} // namespace AppPaths
