#include "format/RecordingReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "format/RecordingBuilder.h"
#include "format/RecordingFormatError.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

using test::TempDir;
using testing::Bytes;
using testing::RecordingBuilder;
using testing::WriteFile;

// A few frames at one depth on a screen whose width pads its rows: a first full screen, a
// block at the right edge, two blocks in one packet, an empty packet.
struct Scripted {
  RecordingBuilder rec;
  std::vector<Bytes> screens;  // expected screen after each frame

  // At 37 pixels a row has 148 bits at 4 bits per pixel, 296 at 8 and 592 at 16, none a multiple
  // of 32, so these rows carry padding. At 32 bits per pixel they carry none.
  explicit Scripted(int32_t bits, int32_t width = 37, int32_t height = 23) : rec(width, height, bits, true) {
    // Pixels per 32-bit word: 8, 4, 2 and 1 at 4, 8, 16 and 32 bits. Every Left below is a
    // multiple of it, because a block has to start on a word boundary.
    const int32_t ppw = 32 / bits;
    const int32_t w = rec.header.Width, h = rec.header.Height;
    Add(rec.PaintRegion({0, 0, w, h}, 1), 10, 20, 0, Bytes(65, 0x11));
    Add(rec.PaintRegion({ppw * 2, 3, w, 9}, 2), 11, 21, 1, {});
    // At 4 bits these blocks span columns 0 to 8 and 8 to 25. The second is 17 pixels wide, so its
    // own rows are padded too, although it ends well inside the screen.
    Bytes two = rec.PaintRegion({0, 1, ppw, 2}, 3);
    testing::Append(two, rec.PaintRegion({ppw, 12, ppw * 3 + 1, 20}, 4));
    // The cursor lies left of the screen and far below its 23 rows. Such positions are valid and
    // must come back unchanged.
    Add(two, -5, 400, 2, Bytes(130, 0x22));
    Add({}, 12, 22, 0, {});
  }
  // PaintRegion must have run before this, as it does when it is an argument of the call: the copy
  // of Screen() taken here is what the new frame has to produce.
  void Add(const Bytes& packet, int32_t x, int32_t y, uint8_t click, const Bytes& audio) {
    rec.AddFrame(packet, x, y, click, audio);
    screens.push_back(rec.Screen());
  }
};

class ReaderAtDepth : public ::testing::TestWithParam<int32_t> {};

// Runs once for each depth in the Values list below. The stub length 0 given to Open says that the
// header starts at the first byte.
TEST_P(ReaderAtDepth, RebuildsEveryFrameOfAFinishedFile) {
  TempDir dir;
  Scripted s(GetParam());
  WriteFile(dir / "rec", s.rec.Finished(4000));
  const RecordingReader r = RecordingReader::Open(dir / "rec", 0);

  EXPECT_TRUE(r.Finished());
  EXPECT_FALSE(r.Truncated());
  EXPECT_FALSE(r.Damaged());
  EXPECT_EQ(r.TrailingBytes(), 0);
  EXPECT_EQ(r.BitsPerPixel(), GetParam());
  EXPECT_EQ(r.Header().DurationMs, 4000);
  EXPECT_EQ(r.Header().HasSound, 1);
  EXPECT_EQ(r.DibHeader(), s.rec.dib);
  // A palette exists up to 8 bits per pixel, with 16 entries at 4 bits and 256 at 8. Deeper
  // recordings must give an empty table.
  ASSERT_EQ(r.ColourTable().size(), GetParam() <= 8 ? size_t{1} << GetParam() : 0u);
  if (GetParam() <= 8) {
    EXPECT_EQ(r.ColourTable()[2], 0x06FD0Eu);  // red 6, green 253, blue 14
  }

  ASSERT_EQ(r.Frames().size(), 4u);
  EXPECT_EQ(r.Frames()[2].CursorX, -5);
  EXPECT_EQ(r.Frames()[2].CursorY, 400);
  EXPECT_EQ(r.Frames()[1].ClickCode, 1);
  EXPECT_EQ(r.Frames()[2].ClickCode, 2);
  EXPECT_EQ(r.ReadAudio(0), Bytes(65, 0x11));
  EXPECT_EQ(r.ReadAudio(1), Bytes());
  EXPECT_EQ(r.ReadAudio(2), Bytes(130, 0x22));
  // 65 + 0 + 130 + 0 bytes.
  EXPECT_EQ(r.TotalAudioBytes(), 195);
  // zlib needs 8 bytes even for no data: 2 of header, 2 for an empty final block and 4 of
  // checksum. An empty packet is therefore not a PacketSize of 0.
  EXPECT_EQ(r.Frames()[3].PacketSize, 8);  // an empty packet
  EXPECT_TRUE(r.ReadPacket(3).empty());

  for (size_t i = 0; i < 4; ++i) {
    const FrameCanvas c = r.RebuildAt(i);
    EXPECT_EQ(c.Stride(), s.rec.header.Stride);
    EXPECT_EQ(c.Pixels(), s.screens[i]) << "frame " << i;
  }
  // Applying frame by frame gives the same, and reports the painted rectangles.
  FrameCanvas c = r.NewCanvas();
  // ApplyFrame appends to the list and does not clear it, so three frames leave 1 + 1 + 2 = 4
  // blocks. Index 3 is the second block of frame 2, with rows 12 to 20.
  std::vector<RegionBlock> changed;
  for (size_t i = 0; i < 3; ++i) r.ApplyFrame(i, c, &changed);
  EXPECT_EQ(c.Pixels(), s.screens[2]);
  ASSERT_EQ(changed.size(), 4u);
  EXPECT_EQ(changed[3].Top, 12);
  EXPECT_EQ(changed[3].Bottom, 20);
}

INSTANTIATE_TEST_SUITE_P(Depths, ReaderAtDepth, ::testing::Values(4, 8, 16, 32));

// Unfinished() writes FrameCount 0 and the duration that marks a recording never closed. The
// reader must then ignore the count and walk to the end of the file, finding all four records
// without calling the file truncated.
TEST(RecordingReader, ReadsAnUnfinishedFileToItsEnd) {
  TempDir dir;
  Scripted s(16);
  WriteFile(dir / "rec", s.rec.Unfinished());
  const RecordingReader r = RecordingReader::Open(dir / "rec", 0);
  EXPECT_FALSE(r.Finished());
  EXPECT_FALSE(r.Truncated());
  EXPECT_EQ(r.Frames().size(), 4u);
  EXPECT_EQ(r.RebuildAt(3).Pixels(), s.screens[3]);
}

TEST(RecordingReader, AFileStoppedBeforeItsFirstTickHasNoFrames) {
  TempDir dir;
  RecordingBuilder rec(64, 48, 32);
  // FrameCount is 0 as in an unfinished file, but a real duration of 350 ms makes this one
  // finished. The duration alone tells the two apart.
  WriteFile(dir / "rec", rec.File(0, 350));
  const RecordingReader r = RecordingReader::Open(dir / "rec", 0);
  EXPECT_TRUE(r.Finished());
  EXPECT_FALSE(r.Truncated());
  EXPECT_TRUE(r.Frames().empty());
  EXPECT_THROW(r.RebuildAt(0), RecordingFormatError);
}

// Cut anywhere inside the last record (its head, its audio, its packet), finished or not: the
// complete records are kept and the cut is reported.
TEST(RecordingReader, KeepsTheCompleteRecordsOfACutFile) {
  TempDir dir;
  Scripted s(8);
  for (bool finished : {true, false}) {
    const Bytes whole = finished ? s.rec.Finished() : s.rec.Unfinished();
    const size_t start = s.rec.RecordEnd(1), end = s.rec.RecordEnd(2);
    // Record 2 has a head of 15 bytes and 130 bytes of audio. The cuts fall after one byte of the
    // head, one byte short of the whole head, between head and audio, in the middle of the audio,
    // and one byte before the packet's end.
    for (size_t cut : {start + 1, start + 14, start + 15, start + 15 + 64, end - 1}) {
      SCOPED_TRACE(::testing::Message() << "finished " << finished << ", cut at " << cut);
      WriteFile(dir / "rec", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
      const RecordingReader r = RecordingReader::Open(dir / "rec", 0);
      EXPECT_TRUE(r.Truncated());
      EXPECT_FALSE(r.Damaged());
      EXPECT_NE(r.Note().find("cut inside"), std::string::npos) << r.Note();
      ASSERT_EQ(r.Frames().size(), 2u);
      EXPECT_EQ(r.RebuildAt(1).Pixels(), s.screens[1]);
    }
  }
}

// The cut falls exactly between two records, so no record is left incomplete. Only the FrameCount
// of 4 in the header reveals that two are missing.
TEST(RecordingReader, AFinishedFileMissingWholeRecordsIsTruncated) {
  TempDir dir;
  Scripted s(32);
  const Bytes whole = s.rec.Finished();
  WriteFile(dir / "rec", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(s.rec.RecordEnd(1))));
  const RecordingReader r = RecordingReader::Open(dir / "rec", 0);
  EXPECT_TRUE(r.Truncated());
  EXPECT_EQ(r.Frames().size(), 2u);
  EXPECT_NE(r.Note().find("2 of 4"), std::string::npos) << r.Note();
}

// Behind the FrameCount records of a finished file: bytes that are no frame records stay
// trailing bytes; frame records (a header whose FrameCount is damaged, even zeroed) are read,
// and the file is said to be damaged, with both counts.
TEST(RecordingReader, ReadsFrameRecordsBehindADamagedFrameCount) {
  TempDir dir;
  Scripted s(32);
  struct Case {
    const char* name;
    Bytes file;
    size_t frames;
    bool damaged;
    int64_t trailing;
  };
  Bytes withTail = s.rec.Finished(900);
  // 23 bytes, enough for a frame head of 15, so length alone does not rule them out. Read as a
  // head, the first four letters give a PacketSize of 0x6E676973, about 1.8 billion, far more than
  // the file holds.
  const Bytes tail = {'s', 'i', 'g', 'n', 'e', 'd', ' ', 'b', 'y', ' ', 'm', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  testing::Append(withTail, tail);
  // Claims no frames but a real duration, and loses the last 3 bytes. Three records stay whole,
  // and what is left of the fourth, 15 + 8 - 3 = 20 bytes, counts as trailing. The file is damaged
  // and not truncated, since no counted record is missing.
  Bytes cutLast = s.rec.File(0, 900);
  cutLast.resize(cutLast.size() - 3);
  const Case cases[] = {
      {"three counted of four", s.rec.File(3, 900), 4, true, 0},
      {"FrameCount zeroed", s.rec.File(0, 900), 4, true, 0},
      {"the last one cut", cutLast, 3, true, static_cast<int64_t>(cutLast.size() - s.rec.RecordEnd(2))},
      {"bytes that are no record", withTail, 4, false, static_cast<int64_t>(tail.size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / "rec", c.file);
    const RecordingReader r = RecordingReader::Open(dir / "rec", 0);
    EXPECT_TRUE(r.Finished());
    EXPECT_FALSE(r.Truncated());
    EXPECT_EQ(r.Frames().size(), c.frames);
    EXPECT_EQ(r.Damaged(), c.damaged);
    EXPECT_EQ(r.TrailingBytes(), c.trailing);
    if (c.damaged) {
      EXPECT_NE(r.Note().find("but " + std::to_string(c.frames) + " follow"), std::string::npos) << r.Note();
    }
    // Every frame found can be painted.
    EXPECT_EQ(r.RebuildAt(c.frames - 1).Pixels(), s.screens[c.frames - 1]);
  }
}

// Open without a stub length has to find by itself where the executable ends and the header
// begins. The test borrows an ELF program of the system, so it needs a platform that has one at
// this path.
TEST(RecordingReader, FindsTheRecordingBehindARealElfStub) {
  TempDir dir;
  const Bytes elf = testing::ReadFile("/bin/true");
  // ReadFile gives empty Bytes for a file it cannot open. Without this check the test would go on
  // with no stub at all.
  ASSERT_GT(elf.size(), 1000u);
  Scripted s(16);
  s.rec.stub = elf;
  WriteFile(dir / "SCR_1.exe", s.rec.Finished());
  const RecordingReader r = RecordingReader::Open(dir / "SCR_1.exe");
  EXPECT_EQ(r.StubLength(), static_cast<int64_t>(elf.size()));
  EXPECT_EQ(r.Frames().size(), 4u);
  EXPECT_EQ(r.RebuildAt(3).Pixels(), s.screens[3]);
  // Told the stub's length, it does not look at the stub at all.
  EXPECT_EQ(RecordingReader::Open(dir / "SCR_1.exe", static_cast<int64_t>(elf.size())).Frames().size(), 4u);
}

TEST(RecordingReader, ABareStubHasNoRecording) {
  TempDir dir;
  std::filesystem::copy_file("/bin/true", dir / "stub");
  try {
    RecordingReader::Open(dir / "stub");
    FAIL() << "no error";
  } catch (const RecordingFormatError& e) {
    EXPECT_NE(std::string(e.what()).find("no recording behind"), std::string::npos) << e.what();
  }
}

// Each header lie is refused with a message naming what is wrong.
TEST(RecordingReader, RefusesHeadersThatContradictThemselvesOrTheFile) {
  struct Case {
    const char* name;
    void (*mutate)(RecordingBuilder&);
    const char* message;
  };
  // Where a field has a partner, the case changes just one side or keeps both in step, so that the
  // intended check is reached. For the DibHeaderSize of 104 the builder still writes a 40-byte
  // DibHeader. With the one frame record of 15 + 8 bytes, 63 bytes follow the header, and the file
  // ends inside the 104.
  const Case cases[] = {
      {"zero width", [](RecordingBuilder& b) { b.header.Width = 0; }, "screen of 0x"},
      {"negative height", [](RecordingBuilder& b) { b.header.Height = -4; }, "screen of"},
      {"stride", [](RecordingBuilder& b) { b.header.Stride += 4; }, "Stride"},
      {"image size", [](RecordingBuilder& b) { b.header.ImageSize -= 1; }, "ImageSize"},
      {"dib size", [](RecordingBuilder& b) { b.header.DibHeaderSize = 44; }, "DibHeaderSize"},
      {"dib size for depth", [](RecordingBuilder& b) { b.header.DibHeaderSize = 104; }, "ends inside"},
      {"frame count", [](RecordingBuilder& b) { b.header.FrameCount = -1; }, "FrameCount"},
      {"has sound", [](RecordingBuilder& b) { b.header.HasSound = 7; }, "HasSound"},
      {"bit count", [](RecordingBuilder& b) { le::PutU16(b.dib.data() + 14, 24); }, "biBitCount"},
      {"bottom-up", [](RecordingBuilder& b) { le::PutI32(b.dib.data() + 8, b.header.Height); }, "top-down"},
      {"dib width", [](RecordingBuilder& b) { le::PutI32(b.dib.data() + 4, 9); }, "DibHeader describes"},
      {"bi size", [](RecordingBuilder& b) { le::PutU32(b.dib.data(), 108); }, "biSize"},
      {"compressed", [](RecordingBuilder& b) { le::PutU32(b.dib.data() + 16, 3); }, "uncompressed"},
      {"huge screen",
       [](RecordingBuilder& b) {
         b.header.Width = 30000, b.header.Height = 30000, b.header.Stride = 120000;
         // The product is 3,600,000,000, which fits 32 unsigned bits but turns negative as
         // int32_t. A reader that multiplied in 32 bits would find ImageSize correct, so the check
         // must be made in a wider type.
         b.header.ImageSize = static_cast<int32_t>(uint32_t{120000} * 30000u);  // Stride x Height wraps
         le::PutI32(b.dib.data() + 4, 30000);
         le::PutI32(b.dib.data() + 8, -30000);
       },
       "ImageSize"},
      {"screen too big to play",
       [](RecordingBuilder& b) {
         b.header.Width = 20000, b.header.Height = 8000, b.header.Stride = 80000;
         // 640,000,000 fits an int32_t and every field agrees with the others. The size limit is
         // the one thing left to refuse it.
         b.header.ImageSize = 80000 * 8000;
         le::PutI32(b.dib.data() + 4, 20000);
         le::PutI32(b.dib.data() + 8, -8000);
       },
       "larger than"},
      // Within the size limit, but its row's bits do not fit the 32-bit counts of the canvas.
      {"row too wide",
       [](RecordingBuilder& b) {
         b.header.Width = 1 << 27, b.header.Height = 1, b.header.Stride = 1 << 29;
         // The row is 2^29 bytes, less than the 640,000,000 of the case above, but 2^27 pixels x
         // 32 bits are 2^32 bits, one more than an unsigned 32-bit count can hold.
         b.header.ImageSize = 1 << 29;
         le::PutI32(b.dib.data() + 4, 1 << 27);
         le::PutI32(b.dib.data() + 8, -1);
       },
       "wider than"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingBuilder b(32, 8, 32);
    b.AddFrame({});
    c.mutate(b);
    // File() puts its own argument into FrameCount, so a changed count has to be passed through
    // here. Zero means that the case left it alone, and the true count of 1 is used.
    WriteFile(dir / "rec", b.File(b.header.FrameCount ? b.header.FrameCount : 1, 100));
    if (std::string(c.name) == "frame count") WriteFile(dir / "rec", b.File(-1, 100));
    try {
      RecordingReader::Open(dir / "rec", 0);
      ADD_FAILURE() << "no error";
    } catch (const RecordingFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(RecordingReader, RefusesFilesEndingBeforeTheirHeaders) {
  TempDir dir;
  RecordingBuilder b(32, 8, 8);
  const Bytes whole = b.File(0, 100);
  // The header is 37 bytes, so 10 and 36 end inside it, the latter by one byte. At 8 bits the
  // DibHeader has 40 + 4 x 256 = 1064 bytes, and 500 of them end inside the palette.
  for (size_t length : {size_t{10}, size_t{36}, size_t{37 + 500}}) {
    WriteFile(dir / "rec", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
    EXPECT_THROW(RecordingReader::Open(dir / "rec", 0), RecordingFormatError) << length;
  }
  EXPECT_THROW(RecordingReader::Open(dir / "rec", 100000), RecordingFormatError);
  EXPECT_THROW(RecordingReader::Open(dir / "missing", 0), RecordingFormatError);
}

// A record head that makes no sense ends the walk; the records before it stay readable.
TEST(RecordingReader, StopsAtADamagedRecordHead) {
  struct Case {
    int32_t packetSize;
    uint8_t click;
  };
  TempDir dir;
  // A negative size, a size far beyond the file, and an unknown ClickCode. The last has a
  // PacketSize of 8, which fits the bytes behind it, so the click alone must stop the walk.
  for (const Case c : {Case{-1, 0}, Case{1 << 30, 0}, Case{8, 3}}) {
    RecordingBuilder b(32, 8, 32);
    b.PaintRegion({0, 0, 32, 8}, 5);
    // A block as wide as the screen has rows of the same stride, so the painted screen can serve
    // as the block's rows unchanged.
    b.AddFrame(b.Region({0, 0, 32, 8}, Bytes(b.Screen())));
    FrameRecord lie;
    lie.PacketSize = c.packetSize;
    lie.ClickCode = c.click;
    Bytes head(FrameRecord::Size);
    lie.Encode(head.data());
    // The count of 2 includes the false head appended below. The walk therefore meets it as a
    // promised record, numbered 1 from zero, and not as trailing bytes.
    Bytes file = b.File(2, 100);
    testing::Append(file, head);
    testing::Append(file, Bytes(64, 0));
    WriteFile(dir / "rec", file);
    const RecordingReader r = RecordingReader::Open(dir / "rec", 0);
    EXPECT_TRUE(r.Damaged());
    EXPECT_NE(r.Note().find("frame record 1"), std::string::npos) << r.Note();
    ASSERT_EQ(r.Frames().size(), 1u);
    EXPECT_EQ(r.RebuildAt(0).Pixels(), b.Screen());
  }
}

// Packets whose content lies: each is refused when it is applied, with a message that says how.
TEST(RecordingReader, RefusesMalformedPackets) {
  struct Case {
    const char* name;
    Bytes (*packet)(const RecordingBuilder&);
    bool raw;  // the bytes are the compressed packet itself
    const char* message;
  };
  const Case cases[] = {
      {"right beyond the screen",
       [](const RecordingBuilder& b) {
         return b.Region({0, 0, 33, 1}, Bytes(33 * 4));
       },
       false, "does not lie within"},
      {"bottom beyond the screen",
       [](const RecordingBuilder& b) {
         return b.Region({0, 7, 4, 9}, Bytes(32));
       },
       false, "does not lie within"},
      {"negative left",
       [](const RecordingBuilder& b) {
         return b.Region({-1, 0, 4, 1}, Bytes(20));
       },
       false, "does not lie within"},
      {"empty block",
       [](const RecordingBuilder& b) {
         return b.Region({4, 2, 4, 3}, Bytes());
       },
       false, "does not lie within"},
      {"rows missing",
       [](const RecordingBuilder& b) {
         return b.Region({0, 0, 4, 3}, Bytes(47));
       },
       false, "needs 48 bytes"},
      {"head cut", [](const RecordingBuilder&) { return Bytes(10, 0); }, false, "inside the head"},
      {"beyond one screen", [](const RecordingBuilder& b) { return Bytes(b.header.ImageSize + 16 * 8 + 1, 0); }, false,
       "inflates to more than"},
      {"garbage zlib", [](const RecordingBuilder&) { return Bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}; },
       true, "not a valid zlib stream"},
      {"zlib cut short",
       [](const RecordingBuilder&) {
         Bytes z = testing::Deflate(Bytes(200, 7));
         z.resize(z.size() - 3);
         return z;
       },
       true, "ends before its zlib stream"},
      {"bytes behind the stream",
       [](const RecordingBuilder&) {
         Bytes z = testing::Deflate({});
         z.push_back(0);
         return z;
       },
       true, "behind its zlib stream"},
      {"checksum wrong",
       [](const RecordingBuilder& b) {
         Bytes z = testing::Deflate(b.Region({0, 0, 4, 1}, Bytes(16, 9)));
         z.back() ^= 1;
         return z;
       },
       true, "checksum does not match"},
      {"no packet at all", [](const RecordingBuilder&) { return Bytes(); }, true, "ends before"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingBuilder b(32, 8, 32);
    b.AddFrame(b.PaintRegion({0, 0, 32, 8}, 9));
    const Bytes before = b.Screen();
    if (c.raw)
      b.AddRaw(c.packet(b));
    else
      b.AddFrame(c.packet(b));
    WriteFile(dir / "rec", b.Finished());
    const RecordingReader r = RecordingReader::Open(dir / "rec", 0);
    ASSERT_EQ(r.Frames().size(), 2u);
    FrameCanvas canvas = r.NewCanvas();
    r.ApplyFrame(0, canvas);
    try {
      r.ApplyFrame(1, canvas);
      ADD_FAILURE() << "no error";
    } catch (const RecordingFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(canvas.Pixels(), before);  // a refused packet paints nothing
    // The checks without a screen (--info) find the same fault.
    try {
      r.CheckFrame(1);
      ADD_FAILURE() << "no error from CheckFrame";
    } catch (const RecordingFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// CheckFrame walks a packet through a window of 256 KiB: a block head cut by the window's edge,
// and a fault past the first window, are found as when the packet is painted whole.
TEST(RecordingReader, ChecksPacketsLargerThanItsWindow) {
  RecordingBuilder b(1024, 1024, 32);
  // 16 + 63 * 4096 + 16 + 507 * 8 bytes: the third head starts 8 bytes before the window's end.
  Bytes packet = b.Region({0, 0, 1024, 63}, Bytes(63 * 4096, 1));
  testing::Append(packet, b.Region({0, 63, 2, 570}, Bytes(507 * 8, 2)));
  ASSERT_EQ(packet.size(), (size_t{1} << 18) - 8);
  testing::Append(packet, b.Region({0, 600, 1024, 1024}, Bytes(424 * 4096, 3)));
  Bytes cut = packet;
  cut.pop_back();
  Bytes outside = packet;
  testing::Append(outside, b.Region({0, 0, 1025, 1}, Bytes(1025 * 4)));
  b.AddFrame(packet);
  b.AddFrame(cut);
  b.AddFrame(outside);
  TempDir dir;
  WriteFile(dir / "rec", b.Finished());
  const RecordingReader r = RecordingReader::Open(dir / "rec", 0);
  ASSERT_EQ(r.Frames().size(), 3u);
  EXPECT_NO_THROW(r.CheckFrame(0));
  const std::pair<size_t, const char*> faults[] = {
      {1,
       "frame 1: region 2 (Left 0, Top 600, Right 1024, Bottom 1024) needs 1736704 bytes of rows but the packet "
       "holds 1736703"},
      {2, "frame 2: region 3 (Left 0, Top 0, Right 1025, Bottom 1) does not lie within the 1024x1024 screen"}};
  for (const auto& [frame, message] : faults) {
    try {
      r.CheckFrame(frame);
      ADD_FAILURE() << "no error for frame " << frame;
    } catch (const RecordingFormatError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
    FrameCanvas canvas = r.NewCanvas();
    try {
      r.ApplyFrame(frame, canvas);
      ADD_FAILURE() << "no error painting frame " << frame;
    } catch (const RecordingFormatError& e) {
      EXPECT_NE(std::string(message).find(e.what()), std::string::npos) << e.what();
    }
  }
}

TEST(RecordingReader, RefusesABlockOffA32BitWordAt4Bits) {
  TempDir dir;
  RecordingBuilder b(37, 4, 4);
  // Pixel 3 begins at bit 12 of its row. The block lies within the screen and its 8 pixels need
  // exactly the 4 bytes given, so the left edge is all that is wrong with it.
  b.AddFrame(b.Region({3, 0, 11, 1}, Bytes(4)));
  WriteFile(dir / "rec", b.Finished());
  const RecordingReader r = RecordingReader::Open(dir / "rec", 0);
  FrameCanvas c = r.NewCanvas();
  EXPECT_THROW(r.ApplyFrame(0, c), RecordingFormatError);
}

// A block whose Right is off a word carries pixels right of it in its last word, and paints
// them: the reported rectangle covers them, so a view redrawing only changes shows them too.
TEST(RecordingReader, ReportsThePixelsABlockPaintsPastItsRightEdge) {
  struct Case {
    int32_t bits, left, right, painted;
  };
  const Case cases[] = {
      {4, 8, 11, 16},   // 3 pixels in a word of 8
      {8, 4, 5, 8},     // 1 pixel in a word of 4
      {16, 2, 3, 4},    // 1 pixel in a word of 2
      {8, 16, 19, 19},  // the last word of a row 19 pixels wide: its pad is no pixel
      {32, 3, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("bits " + std::to_string(c.bits) + ", Right " + std::to_string(c.right));
    TempDir dir;
    RecordingBuilder b(19, 2, c.bits);
    b.AddFrame(b.PaintRegion({c.left, 0, c.right, 2}, 5));
    WriteFile(dir / "rec", b.Finished());
    const RecordingReader r = RecordingReader::Open(dir / "rec", 0);
    FrameCanvas canvas = r.NewCanvas();
    std::vector<RegionBlock> changed;
    r.ApplyFrame(0, canvas, &changed);
    EXPECT_EQ(canvas.Pixels(), b.Screen());
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].Left, c.left);
    EXPECT_EQ(changed[0].Right, c.painted);
  }
}

// Damage anywhere: random bytes overwritten, random cuts. Every outcome is a reader that keeps
// what it could read, or RecordingFormatError; never another failure (and, under a sanitizer,
// never a read out of bounds). What a reader keeps lies inside the file, and a cut alone keeps
// exactly the records before it.
TEST(RecordingReader, SurvivesRandomDamage) {
  TempDir dir;
  // The fixed seed makes every run damage the same bytes, so a failing round can be repeated.
  std::mt19937 rng(20261215);
  int opened = 0, refused = 0;
  for (int32_t bits : {4, 16, 32}) {
    Scripted s(bits);
    const Bytes whole = s.rec.Finished();
    WriteFile(dir / "rec", whole);
    const std::vector<RecordingFrame> intact = RecordingReader::Open(dir / "rec", 0).Frames();
    for (int round = 0; round < 150; ++round) {
      Bytes file = whole;
      // Every fifth round, 30 of the 150, only cuts the file. Its bytes are otherwise intact, so
      // the number of records to expect is known exactly. In the other rounds just the general
      // promises can be checked.
      const bool cutOnly = round % 5 == 4;
      if (!cutOnly) {
        const int hits = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < hits; ++i) file[rng() % file.size()] = static_cast<uint8_t>(rng());
      }
      // The new size is less than the old one and may be 0, so at least one byte goes and the cut
      // can fall inside the headers.
      if (cutOnly || round % 3 == 0) file.resize(rng() % file.size());
      WriteFile(dir / "rec", file);
      try {
        const RecordingReader r = RecordingReader::Open(dir / "rec", 0);
        ++opened;
        for (const RecordingFrame& f : r.Frames()) EXPECT_LE(f.End(), r.FileSize());
        if (cutOnly) {
          // Counts the records of the whole file that end at or before the cut. The last one never
          // does, because at least its final byte is gone, so the reader must report the file as
          // truncated.
          size_t complete = 0;
          while (complete < intact.size() && intact[complete].End() <= int64_t(file.size())) ++complete;
          EXPECT_EQ(r.Frames().size(), complete) << "cut at " << file.size();
          EXPECT_EQ(r.Truncated(), complete < intact.size()) << "cut at " << file.size();
        }
        FrameCanvas c = r.NewCanvas();
        // The results are not compared, as overwritten bytes may change them. The calls are here
        // to drive the damaged sizes and packets through the code; a refusal in this loop counts
        // the round as opened and as refused.
        for (size_t i = 0; i < r.Frames().size(); ++i) {
          r.ReadAudio(i);
          r.ApplyFrame(i, c);
        }
      } catch (const RecordingFormatError&) {
        ++refused;
      }
    }
  }
  // Both ways out were taken, so the rounds reached the reader's checks and its frame walk.
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace quorvane
