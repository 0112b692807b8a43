/*
 * Keeps counted names in slots whose index gives the atom, so a slot never moves: Delete only
 * lowers the count, and Add reuses a slot whose count is 0.
 */
#include "ui/AtomTable.h"

#include "ui/SameName.h"

namespace quorvane {

uint16_t AtomTable::Find(const std::string& name) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].references > 0 && SameName(entries_[i].name, name)) {
      return uint16_t(FirstAtom + i);
    }
  }
  return 0;
}

uint16_t AtomTable::Add(const std::string& name) {
  if (name.empty()) return 0;
  if (uint16_t atom = Find(name)) {
    ++entries_[atom - FirstAtom].references;
    return atom;
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].references == 0) {
      entries_[i] = {name, 1};
      return uint16_t(FirstAtom + i);
    }
  }
  // 0x4000 slots end exactly at atom 0xFFFF; one more would wrap past 16 bits to 0.
  if (entries_.size() >= 0x4000) return 0;
  entries_.push_back({name, 1});
  return uint16_t(FirstAtom + entries_.size() - 1);
}

bool AtomTable::Delete(uint16_t atom) {
  if (atom < FirstAtom) return false;
  size_t i = atom - FirstAtom;
  if (i >= entries_.size() || entries_[i].references == 0) return false;
  --entries_[i].references;
  return true;
}

}  // namespace quorvane
