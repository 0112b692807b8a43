// What a hostile or damaged file may make the player's tools do: memory bounded by what the file
// holds, a screen size refused with the limit named, damage said on stderr, frames behind a
// damaged FrameCount reached, and the recording never overwritten by its own picture.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <map>
#include <stdexcept>

#include "format/RecordingBuilder.h"
#include "format/RecordingHeader.h"
#include "format/RecordingReader.h"
#include "player/PlaybackMemory.h"
#include "player/PlayerProcess.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

using test::TempDir;
using testing::Bytes;
using testing::RecordingBuilder;
using testing::RunCommand;
using testing::WriteFile;

const std::string Player = QUORVANE_PLAYER;

// One packet that paints the whole screen black, deflated a stretch at a time and fast: 512 MB
// of screen make 2.3 MB of file.
Bytes WholeScreenPacket(int32_t width, int32_t height, int32_t bits) {
  Bytes head(RegionBlock::HeadSize);
  RegionBlock{0, 0, width, height}.Encode(head.data());
  z_stream zs{};
  if (deflateInit(&zs, 1) != Z_OK) throw std::runtime_error("deflateInit failed");
  const Bytes zeros(size_t{1} << 20);
  Bytes out(size_t{1} << 16);
  Bytes packet;
  auto feed = [&](const uint8_t* data, size_t size, int flush) {
    zs.next_in = const_cast<uint8_t*>(data);
    zs.avail_in = static_cast<uInt>(size);
    do {
      zs.next_out = out.data();
      zs.avail_out = static_cast<uInt>(out.size());
      deflate(&zs, flush);
      packet.insert(packet.end(), out.data(), zs.next_out);
    } while (zs.avail_out == 0);
  };
  feed(head.data(), head.size(), Z_NO_FLUSH);
  for (int64_t left = int64_t{RowStride(width * bits)} * height; left > 0;) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(zeros.size())));
    feed(zeros.data(), n, Z_NO_FLUSH);
    left -= static_cast<int64_t>(n);
  }
  feed(nullptr, 0, Z_FINISH);
  deflateEnd(&zs);
  return packet;
}

// A recording of one frame that paints one word in the corner of a screen of any size (or, with
// `whole`, the whole screen), written field by field (the builder would hold the whole expected
// screen).
Bytes OneFrameOn(int32_t width, int32_t height, int32_t bits, bool whole = false) {
  RecordingHeader h;
  h.FrameCount = 1;
  h.DurationMs = 1000;
  h.Width = width;
  h.Height = height;
  h.Stride = RowStride(width * bits);
  h.ImageSize = h.Stride * height;
  h.DibHeaderSize = bits <= 8 ? 40 + 4 * (1 << bits) : 40;
  Bytes file = testing::ReadFile("/bin/true");
  const size_t at = file.size();
  file.resize(at + RecordingHeader::Size + static_cast<size_t>(h.DibHeaderSize));
  h.Encode(file.data() + at);
  uint8_t* dib = file.data() + at + RecordingHeader::Size;
  le::PutU32(dib, 40);
  le::PutI32(dib + 4, width);
  le::PutI32(dib + 8, -height);
  le::PutU16(dib + 12, 1);
  le::PutU16(dib + 14, static_cast<uint16_t>(bits));
  Bytes packet(RegionBlock::HeadSize);
  RegionBlock{0, 0, 32 / bits, 1}.Encode(packet.data());
  packet.insert(packet.end(), {0x11, 0x22, 0x33, 0x00});
  RecordingBuilder frames(8, 1, 32);
  if (whole)
    frames.AddRaw(WholeScreenPacket(width, height, bits));
  else
    frames.AddFrame(packet);
  const Bytes records = frames.Finished();
  file.insert(file.end(), records.begin() + static_cast<std::ptrdiff_t>(frames.FramesOffset()), records.end());
  return file;
}

// Only what the program writes on stderr, and its status.
testing::CommandResult StderrOf(const std::string& command) {
  return RunCommand("{ " + command + " 2>&1 >/dev/null; }");
}

std::string Limited(int64_t mebibytes, const std::string& command) {
  return "/usr/bin/prlimit --as=" + std::to_string(mebibytes << 20) + " -- " + command;
}

TEST(PlayerLimits, AScreenBeyond16384PixelsASideIsRefusedWithTheLimitNamed) {
  TempDir dir;
  const struct { int32_t width, height, bits; } cases[] = {{32768, 32768, 4}, {16385, 16, 32}, {16, 16385, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    WriteFile(dir / "big.exe", OneFrameOn(c.width, c.height, c.bits));
    for (const std::string& args : {"--info " + dir / "big.exe", "--png 0 " + dir / "big.exe " + dir / "o.png"}) {
      const auto r = StderrOf(Player + " " + args);
      EXPECT_EQ(r.status, 1) << args;
      EXPECT_NE(r.output.find("larger than the 16384x16384"), std::string::npos) << r.output;
    }
  }
}

// Each run is given an address space that holds what the file justifies and not what a screen
// or sound held whole in memory would take.
TEST(PlayerLimits, MemoryStaysWithinWhatTheFileJustifies) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit leaves AddressSanitizer no room for its shadow memory";
#endif
  TempDir dir;
  WriteFile(dir / "huge.exe", OneFrameOn(16384, 16384, 16));         // 512 MB of screen
  WriteFile(dir / "large.exe", OneFrameOn(4096, 4096, 32));          // 64 MB of screen
  WriteFile(dir / "whole.exe", OneFrameOn(16384, 16384, 16, true));  // its packet inflates to 512 MB
  RecordingBuilder sound(8, 2, 8, true);
  for (int i = 0; i < 320; ++i) sound.AddFrame({}, 0, 0, 0, Bytes(65 * 1000, static_cast<uint8_t>(i)));
  sound.stub = testing::ReadFile("/bin/true");
  WriteFile(dir / "sound.exe", sound.Finished(320 * 8000));  // 20.8 MB of sound, 200 MB decoded
  const struct {
    const char* name;
    std::string args;
    int64_t addressSpace;  // MiB
    int status;
    const char* message;  // on stderr, when given
  } cases[] = {
      {"--info makes no screen", "--info " + dir / "huge.exe", 200, 0, nullptr},
      {"--info inflates a packet a window at a time", "--info " + dir / "whole.exe", 200, 0, nullptr},
      {"--info decodes no sound", "--info " + dir / "sound.exe", 150, 0, nullptr},
      {"--png holds one screen and one row", "--png 0 " + dir / "large.exe " + dir / "large.png", 140, 0, nullptr},
      {"a screen that does not fit", "--png 0 " + dir / "huge.exe " + dir / "huge.png", 200, 1,
       "not enough memory for a 16384x16384 screen"},
      // Told before a window opens (none could here: no display is named).
      {"playing pictures that do not fit", dir / "whole.exe", 200, 1,
       "playing the 16384x16384 screen needs 2147745792 bytes (2049 MiB) of memory for its pictures, and only "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = StderrOf("env -u DISPLAY -u WAYLAND_DISPLAY " + Limited(c.addressSpace, Player + " " + c.args));
    EXPECT_EQ(r.status, c.status) << r.output;
    if (c.message)
      EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    else
      EXPECT_EQ(r.output, "");
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "large.png"));
}

TEST(PlaybackMemory, CountsTheScreenItsLargestPacketAndThePictures) {
  TempDir dir;
  RecordingBuilder rec(40, 30, 8);
  rec.AddFrame(rec.PaintRegion({0, 0, 40, 30}, 1));
  WriteFile(dir / "rec", rec.Finished());
  const RecordingReader reader = RecordingReader::Open(dir / "rec", 0);
  // 1200 bytes of screen, 1200 + 30 heads of 16 a packet, 4800 a picture.
  const int64_t needed = 1200 + 1680 + 2 * 4800;
  EXPECT_EQ(PlaybackMemory::PictureBytes(reader, 2), needed);
  EXPECT_EQ(PlaybackMemory::Shortfall(reader, 2, std::nullopt), "");
  EXPECT_EQ(PlaybackMemory::Shortfall(reader, 2, needed), "");
  EXPECT_EQ(PlaybackMemory::Shortfall(reader, 2, needed - 1),
            "playing the 40x30 screen needs 12480 bytes (1 MiB) of memory for its pictures, and only 12479 bytes "
            "(0 MiB) are available");
}

TEST(PlayerInfo, ADamagedFileSaysWhyOnStderrAndFails) {
  TempDir dir;
  RecordingBuilder garbage(40, 30, 32);
  garbage.AddRaw(Bytes{0x78, 0x9C, 1, 2, 3, 4, 5, 6, 7, 8});
  RecordingBuilder outside(40, 30, 32);
  outside.AddFrame(outside.Region({0, 25, 40, 31}, Bytes(40 * 4 * 6)));
  RecordingBuilder badHead(40, 30, 32);
  badHead.AddRaw(testing::Deflate(Bytes{}), 0, 0, 7);  // ClickCode 7
  const struct {
    const char* name;
    Bytes file;
    const char* reason;
  } cases[] = {
      {"garbage zlib", garbage.Finished(), "not a valid zlib stream"},
      {"region outside", outside.Finished(), "does not lie within"},
      {"damaged record head", badHead.Finished(), "is damaged (PacketSize"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = testing::ReadFile("/bin/true");
    testing::Append(file, c.file);
    WriteFile(dir / "bad.exe", file);
    const auto r = StderrOf(Player + " --info " + dir / "bad.exe");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(dir / "bad.exe: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  }
}

// A header whose FrameCount was zeroed (or lowered) no longer hides the frames behind it.
TEST(PlayerInfo, FramesBehindADamagedFrameCountAreFoundAndReached) {
  TempDir dir;
  RecordingBuilder rec(40, 30, 16);
  rec.stub = testing::ReadFile("/bin/true");
  for (uint32_t i = 0; i < 15; ++i)
    rec.AddFrame(rec.PaintRegion({0, static_cast<int32_t>(i), 40, static_cast<int32_t>(i + 2)}, i));
  WriteFile(dir / "rec.exe", rec.File(0, 3000));
  const auto info = RunCommand(Player + " --info " + dir / "rec.exe");
  EXPECT_EQ(info.status, 1);
  EXPECT_NE(info.output.find("FramesFound: 15\n"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Damaged: yes\n"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("TrailingBytes: 0\n"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("the header counts 0 frame records but 15"), std::string::npos) << info.output;
  EXPECT_EQ(RunCommand(Player + " --png 14 " + dir / "rec.exe " + dir / "last.png").status, 0);
}

TEST(PlayerPng, NeverWritesOverTheRecordingItself) {
  TempDir dir;
  RecordingBuilder rec(40, 30, 8);
  rec.AddFrame(rec.PaintRegion({0, 0, 40, 30}, 1));
  rec.stub = testing::ReadFile(Player);
  const Bytes file = rec.Finished();
  WriteFile(dir / "rec.exe", file);
  std::filesystem::permissions(dir / "rec.exe", std::filesystem::perms::owner_all);
  std::filesystem::create_hard_link(dir / "rec.exe", dir / "hard.exe");
  std::filesystem::create_symlink("rec.exe", dir / "soft.png");
  const std::string commands[] = {
      Player + " --png 0 " + dir / "rec.exe " + dir / "rec.exe",
      Player + " --png 0 " + dir / "rec.exe " + dir.Path().string() + "/./rec.exe",
      Player + " --png 0 " + dir / "rec.exe " + dir / "hard.exe",
      Player + " --png 0 " + dir / "rec.exe " + dir / "soft.png",
      dir / "rec.exe --png 0 " + dir / "rec.exe",  // the recording playing itself
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const auto r = StderrOf(command);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("is the recording itself"), std::string::npos) << r.output;
    EXPECT_EQ(testing::ReadFile(dir / "rec.exe"), file);
  }
  EXPECT_EQ(RunCommand(Player + " --png 0 " + dir / "rec.exe " + dir / "other.png").status, 0);
}

// The PNG is staged beside its name and renamed into place: nothing under the name is written
// through (a link, a dangling link, a FIFO, a device), and a failed write leaves the earlier file.
TEST(PlayerPng, WritesOnlyANewFileUnderItsName) {
  TempDir dir;
  RecordingBuilder rec(40, 30, 8);
  rec.AddFrame(rec.PaintRegion({0, 0, 40, 30}, 1));
  rec.stub = testing::ReadFile("/bin/true");
  WriteFile(dir / "rec.exe", rec.Finished());
  const Bytes old{'o', 'l', 'd'};
  WriteFile(dir / "victim.txt", old);
  WriteFile(dir / "earlier.png", old);
  std::filesystem::create_directory(dir / "elsewhere");
  std::filesystem::create_symlink("victim.txt", dir / "link.png");
  std::filesystem::create_symlink("elsewhere/new.png", dir / "dangling.png");
  ASSERT_EQ(RunCommand("mkfifo " + dir / "fifo.png").status, 0);
  const std::string png = " --png 0 " + dir / "rec.exe ";
  struct Case {
    std::string name, command;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"a link", Player + png + dir / "link.png", 0, ""},
      {"a dangling link", Player + png + dir / "dangling.png", 0, ""},
      {"a FIFO", "timeout 20 " + Player + png + dir / "fifo.png", 1, "fifo.png is not a regular file"},
      {"a device", Player + png + "/dev/null", 1, "/dev/null is not a regular file"},
      {"a failed write", "trap '' XFSZ; ulimit -f 0; " + Player + png + dir / "earlier.png", 1,
       "cannot write " + dir / "earlier.png: File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = StderrOf("bash -c " + testing::Quote(c.command));
    EXPECT_EQ(r.status, c.status) << r.output;
    if (c.status != 0) {
      EXPECT_EQ(r.output.rfind("quorvane-play: ", 0), 0u) << r.output;  // one line, no libpng's before it
      EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
  }
  EXPECT_EQ(testing::ReadFile(dir / "victim.txt"), old);
  EXPECT_EQ(testing::ReadFile(dir / "earlier.png"), old);
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere/new.png"));
  for (const char* name : {"link.png", "dangling.png"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir / name))) << name;
    EXPECT_EQ(testing::ReadFile(dir / name).at(1), 'P') << name;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo.png"));
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) entries += e.path().filename() != "" ? 1 : 0;
  EXPECT_EQ(entries, 7u) << "a staging file was left beside the outputs";
}

}  // namespace
}  // namespace quorvane
