#pragma once
// The staging files of StagedOutput not yet committed, in a list that a signal handler may walk to
// remove them: an entry is allocated before it is linked, Link and Unlink only move pointers, and
// the platform holds every signal off while they do where signals can interrupt them.
#include <filesystem>

namespace quorvane {

class StagingList {
 public:
  // A path as the platform's file calls take it, so that removing needs no conversion.
  using NativePath = std::filesystem::path::string_type;

  struct Entry {
    NativePath path;  // cleared once committed: then no longer a staging file
    Entry* prev = nullptr;
    Entry* next = nullptr;
  };

  static void Link(Entry* entry) noexcept {
    entry->prev = nullptr;
    entry->next = live_;
    if (live_) live_->prev = entry;
    live_ = entry;
  }

  static void Unlink(Entry* entry) noexcept {
    if (entry->prev) entry->prev->next = entry->next;
    if (entry->next) entry->next->prev = entry->prev;
    if (live_ == entry) live_ = entry->next;
    entry->prev = entry->next = nullptr;
  }

  // Calls `remove` for every listed path; safe in a signal handler when `remove` is.
  static void RemoveAll(void (*remove)(const NativePath::value_type* path)) noexcept {
    for (const Entry* e = live_; e; e = e->next)
      if (!e->path.empty()) remove(e->path.c_str());
  }

 private:
  // Header only: the platform libraries that keep the list lie below the util library.
  inline static Entry* live_ = nullptr;
};

}  // namespace quorvane
