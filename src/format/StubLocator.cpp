/*
 * Computes where the executable at the head of a file ends, as the largest end offset its headers
 * give. The public overloads wrap their input in a ByteSource and hand it to StubLength, which
 * picks ElfLength or PeLength by the first bytes. Both keep a running maximum in end and pass the
 * ranges they find through RangeEnd, so a range beyond the file throws instead of yielding a
 * length. A returned length is therefore at most the file's size.
 */
#include "format/StubLocator.h"

#include <algorithm>
#include <vector>

#include "format/RecordingFormatError.h"
#include "util/ByteOrder.h"
#include "util/InputFile.h"

namespace quorvane {

namespace {

// Reads ranges of a file or of bytes in memory, each checked against the size first.
class ByteSource {
 public:
  // Only the address is kept, so the file must outlive this source.
  explicit ByteSource(const InputFile& file) : file_(&file), size_(file.Size()) {}
  ByteSource(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(static_cast<int64_t>(size)) {}
  int64_t Size() const { return size_; }

  std::vector<uint8_t> Read(uint64_t offset, uint64_t length, const char* what) {
    // The second test subtracts because offset + length could wrap in 64 bits; the first one,
    // evaluated before it, keeps that subtraction from going below zero. In a 100-byte file,
    // offset 90 passes with length 10 and throws with length 11.
    if (offset > static_cast<uint64_t>(size_) || length > static_cast<uint64_t>(size_) - offset)
      throw RecordingFormatError(std::string("the stub's ") + what + " lies outside the file");
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (bytes_) {
      std::copy(bytes_ + offset, bytes_ + offset + length, bytes.begin());
      return bytes;
    }
    size_t got = 0;
    try {
      got = file_->ReadAt(static_cast<int64_t>(offset), bytes.data(), bytes.size());
    } catch (const FileError& e) {
      throw RecordingFormatError(std::string("cannot read the stub's ") + what + ": " + e.what());
    }
    // A short read is a failure too: the callers index into the result without looking at its size
    // again.
    if (got != bytes.size()) throw RecordingFormatError(std::string("cannot read the stub's ") + what);
    return bytes;
  }

 private:
  const InputFile* file_ = nullptr;
  const uint8_t* bytes_ = nullptr;
  int64_t size_;
};

// An ELF file may be of either byte order.
struct Fields {
  bool big;
  uint64_t Get(const uint8_t* p, int n) const {
    uint64_t v = 0;
    // The most significant byte is shifted in first. The bytes 34 12 give 0x1234 when big is false
    // and 0x3412 when it is true.
    for (int i = 0; i < n; ++i) v = (v << 8) | p[big ? i : n - 1 - i];
    return v;
  }
};

// End of a [offset, offset + length) range, refused when it passes the file's end.
uint64_t RangeEnd(uint64_t offset, uint64_t length, int64_t fileSize, const std::string& what) {
  if (offset > static_cast<uint64_t>(fileSize) || length > static_cast<uint64_t>(fileSize) - offset)
    throw RecordingFormatError("the stub's " + what + " ends beyond the end of the file");
  return offset + length;
}

int64_t ElfLength(ByteSource& src, const std::vector<uint8_t>& ident) {
  // The class byte, 1 for 32-bit and 2 for 64-bit, decides the offsets and field widths used from
  // here on.
  const bool is64 = ident[4] == 2;
  if (ident[4] != 1 && ident[4] != 2) throw RecordingFormatError("the stub is an ELF file of unknown class");
  if (ident[5] != 1 && ident[5] != 2) throw RecordingFormatError("the stub is an ELF file of unknown byte order");
  const Fields f{ident[5] == 2};
  const int ehsize = is64 ? 64 : 52;
  const std::vector<uint8_t> eh = src.Read(0, ehsize, "ELF header");
  const uint8_t* h = eh.data();
  const uint64_t phoff = is64 ? f.Get(h + 0x20, 8) : f.Get(h + 0x1C, 4);
  const uint64_t shoff = is64 ? f.Get(h + 0x28, 8) : f.Get(h + 0x20, 4);
  // From base on, both classes hold the same four 16-bit fields: size and count of the program
  // headers, then size and count of the section headers.
  const int base = is64 ? 0x36 : 0x2A;
  const uint64_t phentsize = f.Get(h + base, 2);
  uint64_t phnum = f.Get(h + base + 2, 2);
  const uint64_t shentsize = f.Get(h + base + 4, 2);
  uint64_t shnum = f.Get(h + base + 6, 2);
  const int64_t size = src.Size();
  // The header itself counts, so a file with neither table still has a length of 52 or 64.
  uint64_t end = ehsize;

  const uint64_t shMin = is64 ? 64 : 40, phMin = is64 ? 56 : 32;
  if (shoff != 0) {
    // Larger entries are accepted, as the walk steps by shentsize. Smaller ones would let the
    // field reads run past the table, and zero would break the division below.
    if (shentsize < shMin) throw RecordingFormatError("the stub's ELF section headers are too small");
    // Extended numbering: the first section header holds the real counts.
    if (shnum == 0 || phnum == 0xFFFF) {
      const std::vector<uint8_t> first = src.Read(shoff, shMin, "first section header");
      // The section count stands in that header's size field and the program header count in its
      // info field. Both must be settled before either table is measured.
      if (shnum == 0) shnum = is64 ? f.Get(first.data() + 32, 8) : f.Get(first.data() + 20, 4);
      if (phnum == 0xFFFF) phnum = f.Get(first.data() + (is64 ? 44 : 28), 4);
    }
    // Dividing avoids the overflow that shnum * shentsize could suffer, since an extended count
    // can fill 64 bits. A 1000-byte file with 64-byte entries may have at most 15.
    if (shnum > static_cast<uint64_t>(size) / shentsize)
      throw RecordingFormatError("the stub's ELF section header table is larger than the file");
    end = std::max(end, RangeEnd(shoff, shnum * shentsize, size, "ELF section header table"));
    const std::vector<uint8_t> table = src.Read(shoff, shnum * shentsize, "ELF section header table");
    for (uint64_t i = 0; i < shnum; ++i) {
      const uint8_t* s = table.data() + i * shentsize;
      const uint64_t type = f.Get(s + 4, 4);
      // A .bss section gives its size in memory, which may reach past the file's end and would
      // make RangeEnd throw.
      if (type == 0 || type == 8) continue;  // SHT_NULL and SHT_NOBITS take no file bytes
      const uint64_t off = is64 ? f.Get(s + 24, 8) : f.Get(s + 16, 4);
      const uint64_t len = is64 ? f.Get(s + 32, 8) : f.Get(s + 20, 4);
      end = std::max(end, RangeEnd(off, len, size, "ELF section " + std::to_string(i)));
    }
  }
  if (phoff != 0 && phnum != 0) {
    if (phentsize < phMin) throw RecordingFormatError("the stub's ELF program headers are too small");
    if (phnum > static_cast<uint64_t>(size) / phentsize)
      throw RecordingFormatError("the stub's ELF program header table is larger than the file");
    end = std::max(end, RangeEnd(phoff, phnum * phentsize, size, "ELF program header table"));
    const std::vector<uint8_t> table = src.Read(phoff, phnum * phentsize, "ELF program header table");
    for (uint64_t i = 0; i < phnum; ++i) {
      const uint8_t* p = table.data() + i * phentsize;
      const uint64_t off = is64 ? f.Get(p + 8, 8) : f.Get(p + 4, 4);
      // This is the segment's size in the file, not in memory: bytes that are zero-filled at load
      // time are not stored.
      const uint64_t len = is64 ? f.Get(p + 32, 8) : f.Get(p + 16, 4);
      end = std::max(end, RangeEnd(off, len, size, "ELF segment " + std::to_string(i)));
    }
  }
  return static_cast<int64_t>(end);
}

int64_t PeLength(ByteSource& src) {
  const int64_t size = src.Size();
  const std::vector<uint8_t> dos = src.Read(0, 0x40, "DOS header");
  // The DOS header's last four bytes hold the offset of the PE header.
  const uint64_t pe = le::GetU32(dos.data() + 0x3C);
  const std::vector<uint8_t> coff = src.Read(pe, 24, "PE header");
  if (coff[0] != 'P' || coff[1] != 'E' || coff[2] != 0 || coff[3] != 0)
    throw RecordingFormatError("the stub has a DOS header but no PE header");
  const uint64_t sections = le::GetU16(coff.data() + 6);
  const uint64_t symbols = le::GetU32(coff.data() + 12);
  const uint64_t symbolCount = le::GetU32(coff.data() + 16);
  const uint64_t optionalSize = le::GetU16(coff.data() + 20);
  // The 24 bytes skipped are the 4-byte signature and the 20-byte COFF header.
  const uint64_t optional = pe + 24;
  uint64_t end = RangeEnd(optional, optionalSize, size, "PE optional header");
  const std::vector<uint8_t> opt = src.Read(optional, optionalSize, "PE optional header");
  // The total header size read below occupies bytes 60 to 63, so a shorter optional header counts
  // by its own length alone.
  if (optionalSize >= 64) {
    const uint16_t magic = le::GetU16(opt.data());
    if (magic != 0x10B && magic != 0x20B)
      throw RecordingFormatError("the stub's PE optional header has an unknown magic number");
    end = std::max(end, RangeEnd(0, le::GetU32(opt.data() + 60), size, "PE headers"));
    // The certificate table (data directory 4) is the one directory given as a file offset.
    const uint64_t dirs = magic == 0x10B ? 96 : 112;
    // The number of directories stands right before the first one, at 92 or 108 depending on the
    // magic number.
    const uint64_t countAt = dirs - 4;
    // The first test makes sure the count can be read. Entry 4 then has to exist by that count and
    // lie wholly inside the optional header, which takes 96 + 40 = 136 bytes or 112 + 40 = 152.
    if (optionalSize >= dirs && le::GetU32(opt.data() + countAt) > 4 && optionalSize >= dirs + 5 * 8) {
      const uint64_t certOffset = le::GetU32(opt.data() + dirs + 4 * 8);
      const uint64_t certSize = le::GetU32(opt.data() + dirs + 4 * 8 + 4);
      if (certOffset != 0 && certSize != 0)
        end = std::max(end, RangeEnd(certOffset, certSize, size, "certificate table"));
    }
  }
  // The section table starts where the optional header's stated size ends, so it is found even
  // when that header is longer than the fields read here.
  const uint64_t table = optional + optionalSize;
  end = std::max(end, RangeEnd(table, sections * 40, size, "PE section table"));
  const std::vector<uint8_t> sec = src.Read(table, sections * 40, "PE section table");
  for (uint64_t i = 0; i < sections; ++i) {
    const uint8_t* s = sec.data() + i * 40;
    const uint64_t rawSize = le::GetU32(s + 16);
    const uint64_t rawPointer = le::GetU32(s + 20);
    // A section of uninitialised data has no bytes in the file.
    if (rawSize == 0 || rawPointer == 0) continue;
    end = std::max(end, RangeEnd(rawPointer, rawSize, size, "PE section " + std::to_string(i)));
  }
  if (symbols != 0) {
    // The COFF string table follows the symbols and opens with its own length.
    const uint64_t strings = RangeEnd(symbols, symbolCount * 18, size, "COFF symbol table");
    end = std::max(end, strings);
    // A file may end right after its symbols. The string table's length includes its own four
    // bytes, so its range starts at strings: a table at 1000 with length 20 ends at 1020.
    if (strings + 4 <= static_cast<uint64_t>(size)) {
      const std::vector<uint8_t> len = src.Read(strings, 4, "COFF string table");
      end = std::max(end, RangeEnd(strings, le::GetU32(len.data()), size, "COFF string table"));
    }
  }
  return static_cast<int64_t>(end);
}

int64_t StubLength(ByteSource& src) {
  // The limit is the size of a DOS header and applies to ELF files as well; it also covers the 16
  // bytes read next.
  if (src.Size() < 0x40) throw RecordingFormatError("the file is too short to begin with a player stub");
  const std::vector<uint8_t> ident = src.Read(0, 16, "header");
  if (ident[0] == 0x7F && ident[1] == 'E' && ident[2] == 'L' && ident[3] == 'F') return ElfLength(src, ident);
  if (ident[0] == 'M' && ident[1] == 'Z') return PeLength(src);
  throw RecordingFormatError("the file does not begin with a player stub (neither ELF nor PE)");
}

}  // namespace

int64_t StubLocator::Length(const InputFile& file) {
  ByteSource src(file);
  return StubLength(src);
}

int64_t StubLocator::Length(const uint8_t* bytes, size_t size) {
  ByteSource src(bytes, size);
  return StubLength(src);
}

int64_t StubLocator::Length(const std::string& path) {
  InputFile file;
  try {
    file.Open(path);
  } catch (const FileError& e) {
    // Rethrown so that a file that cannot be opened reaches the caller as the same type as a
    // malformed one.
    throw RecordingFormatError(e.what());
  }
  return Length(file);
}

}  // namespace quorvane
