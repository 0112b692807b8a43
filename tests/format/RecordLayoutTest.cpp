// Each record of the file against bytes written out by hand from the layout
// (tests/data/format/*.hex, turned into the .bin fixtures by make-fixtures.sh). The expected
// table below gives every field's offset, width and value: decoding the fixture must give every
// value, and encoding the values must give the fixture byte for byte, so a field that moves, is
// resized or swaps with another fails here even though the writer and the reader would still
// agree with each other.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "format/BitmapInfoHeader.h"
#include "format/FrameRecord.h"
#include "format/RecordingHeader.h"
#include "format/RegionBlock.h"

namespace quorvane {
namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened adds a failure and gives empty Bytes, so the caller goes on.
// CheckRecord then stops at its size check, even when fixture and listing are both missing and so
// equal.
Bytes ReadFixture(const std::string& name) {
  std::ifstream in(std::string(QUORVANE_TEST_DATA) + "/format/" + name, std::ios::binary);
  if (!in) ADD_FAILURE() << "cannot open " << name;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The bytes of a listing: the hex digits before each '#'.
Bytes ParseListing(const std::string& name) {
  std::ifstream in(std::string(QUORVANE_TEST_DATA) + "/format/" + name);
  if (!in) ADD_FAILURE() << "cannot open " << name;
  Bytes out;
  for (std::string line; std::getline(in, line);) {
    // A line without '#' is taken whole, since find gives npos. A line that begins with '#' leaves
    // no words and adds no bytes.
    std::istringstream words(line.substr(0, line.find('#')));
    for (std::string byte; words >> byte;) out.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
  }
  return out;
}

// One row of a table written by hand. Offset and Width count bytes within the encoded record, and
// Member lets the same row read the field from a decoded record and set it in a new one.
template <class Record>
struct Expected {
  int Offset;
  int Width;
  const char* Name;
  typename RecordField<Record>::Member Member;
  uint64_t Value;  // the field's bits: a double's IEEE bits, an integer's two's complement
};

// The integer goes through the unsigned type of its own width before it widens. A negative 32-bit
// CursorY would otherwise be sign-extended to 0xFFFFFFFFF1E2D3C4 and never equal the table's
// 0xF1E2D3C4.
template <class Record>
uint64_t Bits(const Record& r, const typename RecordField<Record>::Member& member) {
  return std::visit(
      [&](auto m) -> uint64_t {
        using T = std::remove_cvref_t<decltype(r.*m)>;
        if constexpr (std::is_same_v<T, double>) {
          uint64_t bits;
          std::memcpy(&bits, &(r.*m), sizeof bits);
          return bits;
        } else {
          return static_cast<std::make_unsigned_t<T>>(r.*m);
        }
      },
      member);
}

// The inverse of Bits. The cast keeps the low bits that fit the field, so 0xF1E2D3C4 put into a
// signed 32-bit field becomes the negative number with those same bits.
template <class Record>
void Assign(Record& r, const typename RecordField<Record>::Member& member, uint64_t bits) {
  std::visit(
      [&](auto m) {
        using T = std::remove_cvref_t<decltype(r.*m)>;
        if constexpr (std::is_same_v<T, double>)
          std::memcpy(&(r.*m), &bits, sizeof bits);
        else
          r.*m = static_cast<T>(bits);
      },
      member);
}

// The checks run from the outside in: fixture against listing, table against fixture, then Decode,
// Encode and the record's own Fields against the table. A failure in an early step tells that the
// test data disagree, before the record's code is blamed.
template <class Record, size_t N>
void CheckRecord(const std::string& name, int size, const std::vector<Expected<Record>>& expected,
                 const std::array<RecordField<Record>, N>& fields) {
  SCOPED_TRACE(name);
  const Bytes fixture = ReadFixture(name + ".bin");
  ASSERT_EQ(fixture, ParseListing(name + ".hex")) << "run tests/data/format/make-fixtures.sh";
  ASSERT_EQ(fixture.size(), static_cast<size_t>(size));

  // The table here agrees with the listing, field by field.
  for (const Expected<Record>& e : expected) {
    uint64_t stored = 0;
    // The lowest byte lies first, so the loop starts at the field's last byte and shifts down to
    // its first: 44 33 22 11 gives 0x11223344. The at() throws if a row of the table reaches
    // beyond the record.
    for (int i = e.Width - 1; i >= 0; --i) stored = stored << 8 | fixture.at(static_cast<size_t>(e.Offset + i));
    EXPECT_EQ(stored, e.Value) << e.Name << " in the listing";
  }

  const Record decoded = Record::Decode(fixture.data());
  for (const Expected<Record>& e : expected) EXPECT_EQ(Bits(decoded, e.Member), e.Value) << e.Name << " decoded";

  Record record{};
  for (const Expected<Record>& e : expected) Assign(record, e.Member, e.Value);
  // The buffer starts as 0xEE, a value that none of the tables' fields contains, so a byte that
  // Encode leaves unwritten shows up as a difference.
  Bytes encoded(fixture.size(), 0xEE);
  record.Encode(encoded.data());
  for (size_t i = 0; i < fixture.size(); ++i) EXPECT_EQ(int{encoded[i]}, int{fixture[i]}) << "encoded byte " << i;

  // The record's own table, which others may print or port, names the same fields.
  ASSERT_EQ(fields.size(), expected.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    EXPECT_STREQ(fields[i].Name, expected[i].Name);
    EXPECT_EQ(fields[i].Offset, expected[i].Offset) << expected[i].Name;
    EXPECT_EQ(fields[i].Width, expected[i].Width) << expected[i].Name;
  }
}

// The widths add up without padding: 8 + 7 x 4 + 1 = 37. HasSound carries 0xB5 here, so Decode has
// to hand over the raw byte; whether such a value is acceptable is decided by RecordingReader.
TEST(RecordLayout, RecordingHeader) {
  using H = RecordingHeader;
  CheckRecord<H>("RecordingHeader", 37,
                 {
                     {0, 8, "StartTime", &H::StartTime, 0x40E6A4F1B2C3D5E7},
                     {8, 4, "FrameCount", &H::FrameCount, 0x11223344},
                     {12, 4, "DurationMs", &H::DurationMs, 0x21324354},
                     {16, 4, "Width", &H::Width, 0x31425364},
                     {20, 4, "Height", &H::Height, 0x41526374},
                     {24, 4, "Stride", &H::Stride, 0x51627384},
                     {28, 4, "ImageSize", &H::ImageSize, 0x61728394},
                     {32, 4, "DibHeaderSize", &H::DibHeaderSize, 0x718293A4},
                     {36, 1, "HasSound", &H::HasSound, 0xB5},
                 },
                 H::Fields);
  EXPECT_EQ(H::Size, 37);
}

// AudioSize starts at the odd offset 13, straight after the one-byte ClickCode, which gives 4 + 4
// + 4 + 1 + 2 = 15 bytes. CursorY has its top bit set, to prove that the sign survives both
// directions.
TEST(RecordLayout, FrameRecord) {
  using F = FrameRecord;
  CheckRecord<F>("FrameRecord", 15,
                 {
                     {0, 4, "PacketSize", &F::PacketSize, 0x11223344},
                     {4, 4, "CursorX", &F::CursorX, 0x55667788},
                     {8, 4, "CursorY", &F::CursorY, 0xF1E2D3C4},
                     {12, 1, "ClickCode", &F::ClickCode, 0xA5},
                     {13, 2, "AudioSize", &F::AudioSize, 0xB6C7},
                 },
                 F::Fields);
  EXPECT_EQ(F::Size, 15);
}

// Just the four coordinates are covered. The rows that follow them in a packet have no fixed
// length and are no part of HeadSize.
TEST(RecordLayout, RegionBlockHead) {
  using R = RegionBlock;
  CheckRecord<R>("RegionBlock", 16,
                 {
                     {0, 4, "Left", &R::Left, 0x01020304},
                     {4, 4, "Top", &R::Top, 0x11121314},
                     {8, 4, "Right", &R::Right, 0x21222324},
                     {12, 4, "Bottom", &R::Bottom, 0x31323334},
                 },
                 R::Fields);
  EXPECT_EQ(R::HeadSize, 16);
}

// biHeight has its top bit set because recordings store a negative height for rows that run from
// the top down.
TEST(RecordLayout, BitmapInfoHeader) {
  using B = BitmapInfoHeader;
  CheckRecord<B>("BitmapInfoHeader", 40,
                 {
                     {0, 4, "biSize", &B::biSize, 0x10111213},
                     {4, 4, "biWidth", &B::biWidth, 0x20212223},
                     {8, 4, "biHeight", &B::biHeight, 0xF0F1F2F3},
                     {12, 2, "biPlanes", &B::biPlanes, 0x3031},
                     {14, 2, "biBitCount", &B::biBitCount, 0x4041},
                     {16, 4, "biCompression", &B::biCompression, 0x50515253},
                     {20, 4, "biSizeImage", &B::biSizeImage, 0x60616263},
                     {24, 4, "biXPelsPerMeter", &B::biXPelsPerMeter, 0x70717273},
                     {28, 4, "biYPelsPerMeter", &B::biYPelsPerMeter, 0x80818283},
                     {32, 4, "biClrUsed", &B::biClrUsed, 0x90919293},
                     {36, 4, "biClrImportant", &B::biClrImportant, 0xA0A1A2A3},
                 },
                 B::Fields);
  EXPECT_EQ(B::Size, 40);
}

}  // namespace
}  // namespace quorvane
