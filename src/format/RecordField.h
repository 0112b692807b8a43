#pragma once
// A record of the recording file is described by one table of fields (offset, width, name,
// member), and its Encode and Decode both walk that table: an offset is written down once, so
// the writer and the reader cannot drift apart without the table itself changing. The tests pin
// each table against bytes written out by hand from the layout.
#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>

#include "util/ByteOrder.h"

namespace quorvane {

template <class Record>
struct RecordField {
  // The field's member; its type gives its width (float64, int32, uint32, uint16, uint8).
  using Member =
      std::variant<double Record::*, int32_t Record::*, uint32_t Record::*, uint16_t Record::*, uint8_t Record::*>;
  int Offset;
  int Width;
  const char* Name;
  Member Target;
};

namespace record_field {

inline void Put(uint8_t* p, double v) { le::PutF64(p, v); }
inline void Put(uint8_t* p, int32_t v) { le::PutI32(p, v); }
inline void Put(uint8_t* p, uint32_t v) { le::PutU32(p, v); }
inline void Put(uint8_t* p, uint16_t v) { le::PutU16(p, v); }
inline void Put(uint8_t* p, uint8_t v) { le::PutU8(p, v); }

inline void Get(const uint8_t* p, double& v) { v = le::GetF64(p); }
inline void Get(const uint8_t* p, int32_t& v) { v = le::GetI32(p); }
inline void Get(const uint8_t* p, uint32_t& v) { v = le::GetU32(p); }
inline void Get(const uint8_t* p, uint16_t& v) { v = le::GetU16(p); }
inline void Get(const uint8_t* p, uint8_t& v) { v = le::GetU8(p); }

// The width of each alternative of RecordField::Member, in its order.
constexpr int WidthOf(size_t alternative) {
  constexpr int widths[] = {8, 4, 4, 2, 1};
  return widths[alternative];
}

}  // namespace record_field

// True when the fields follow one another from offset 0 with no gap and no overlap, each as wide
// as its member, and end at `size`: checked at compile time for every record.
template <class Record, size_t N>
constexpr bool FieldsArePacked(const std::array<RecordField<Record>, N>& fields, int size) {
  int end = 0;
  for (const RecordField<Record>& f : fields) {
    if (f.Offset != end || f.Width != record_field::WidthOf(f.Target.index())) return false;
    end += f.Width;
  }
  return end == size;
}

template <class Record, size_t N>
void EncodeFields(const std::array<RecordField<Record>, N>& fields, const Record& record, uint8_t* out) {
  for (const RecordField<Record>& f : fields)
    std::visit([&](auto member) { record_field::Put(out + f.Offset, record.*member); }, f.Target);
}

template <class Record, size_t N>
void DecodeFields(const std::array<RecordField<Record>, N>& fields, const uint8_t* in, Record& record) {
  for (const RecordField<Record>& f : fields)
    std::visit([&](auto member) { record_field::Get(in + f.Offset, record.*member); }, f.Target);
}

}  // namespace quorvane
