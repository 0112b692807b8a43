#include "util/FileOwner.h"

namespace quorvane {

// Windows files carry access lists, not one owner to compare with the user, nor the permission
// bits of POSIX (std::filesystem shows every file that is not read-only as writable by all): no
// check here. The other checks on a stub (a regular file, its size) still hold.
bool FileOwner::AnotherUser(const std::string&) { return false; }
bool FileOwner::OthersMayWrite(const std::string&) { return false; }

}  // namespace quorvane
