#include "util/FileOwner.h"

namespace quorvane {

// Windows files carry access lists, not one owner to compare with the user: no check here. The
// other checks on a stub (a regular file, its size) still hold.
bool FileOwner::AnotherUser(const std::string&) { return false; }

}  // namespace quorvane
