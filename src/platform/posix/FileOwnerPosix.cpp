/*
 * Answers two questions about a path from its stat data, following symbolic links; a path that
 * cannot be examined yields false for both.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "util/FileOwner.h"

namespace quorvane {

bool FileOwner::AnotherUser(const std::string& path) {
  struct stat s {};
  if (stat(path.c_str(), &s) != 0) return false;
  return s.st_uid != geteuid() && s.st_uid != 0;
}

bool FileOwner::OthersMayWrite(const std::string& path) {
  struct stat s {};
  if (stat(path.c_str(), &s) != 0) return false;
  return (s.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace quorvane
