#pragma once

// The process's limit of open files (sockets, pipes and event handles count
// too). The soft limit a session starts with is often far below the hard
// one, and every part of the program shares it.
namespace OpenFileLimit {

// Raises the soft limit to the hard limit; false when the system refused.
bool raiseToHard();

} // namespace OpenFileLimit
