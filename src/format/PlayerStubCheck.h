#pragma once
// Whether a file may head a recording: every recording runs its stub for whoever plays it, so
// only a stub of this project is taken. Such a stub is a whole ELF or PE executable (nothing
// behind what its headers describe, so the recording data can be found behind it) that carries
// the player's mark. The mark is a sanity check against taking the wrong file by mistake, not a
// boundary: any program can carry it. What keeps a hostile stub out is where stubs are looked for
// and who may write them (app/PlayerStubSearch).
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

class PlayerStubCheck {
 public:
  // The mark the player program carries in its read-only data. Built at run time from a reversed
  // copy, so a program that checks stubs never carries the mark itself and cannot pass as one.
  static std::string Mark();
  // Empty when `stub` is a player stub; otherwise what is wrong with it, in a few words.
  static std::string Problem(const std::vector<uint8_t>& stub);
};

}  // namespace quorvane
