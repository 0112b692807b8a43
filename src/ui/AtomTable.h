#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

// A table of string atoms as the hotkey ids are made from: each name gets a value in
// 0xC000..0xFFFF, names match without regard to case, and adding a name again counts a
// reference that a delete takes back.
class AtomTable {
 public:
  static constexpr uint16_t FirstAtom = 0xC000;

  // The name's atom; 0 when the table is full or the name empty.
  uint16_t Add(const std::string& name);
  // Drops one reference; false for an atom not in the table.
  bool Delete(uint16_t atom);
  // 0 when absent.
  uint16_t Find(const std::string& name) const;

 private:
  struct Entry {
    std::string name;
    int references = 0;
  };
  std::vector<Entry> entries_;  // index = atom - FirstAtom; a free slot has no references
};

}  // namespace quorvane
