// The editor on recordings of a known story (EditScene): what each edit keeps must be the
// input's own pictures, records and sound; what it changes must be exactly what was asked.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "edit/EditError.h"
#include "edit/EditScene.h"
#include "edit/EditedRecordingWriter.h"
#include "edit/RecordingEditor.h"
#include "edit/RegionUnion.h"
#include "format/RecordingFormatError.h"
#include "format/RecordingReader.h"
#include "player/Wav49Decoder.h"
#include "support/TempDir.h"
#include "support/ToneAnalysis.h"
#include "util/RowStride.h"

namespace quorvane {
namespace {

using testing::Bytes;
using testing::EditScene;

// Builds a scene recording, writes it to a temporary folder, runs one edit over it and reads both
// files back to compare pictures, raw record bytes, sound and header fields. Files holds the
// folder and the two paths, EditInto runs the editor, and the helpers below it turn a file into
// comparable data. Expected frame numbers and times follow from the scene's 100 ms frames and 40
// ms sound blocks. Most tests run at 32 and at 8 bits a pixel, because regions are aligned to
// whole words and 8-bit pixels are palette entries.
struct Files {
  // Must stay ahead of the paths: members are initialised in order of declaration, and both paths
  // are made from dir.
  test::TempDir dir;
  std::string in = dir / "in.exe", out = dir / "out.exe";
  explicit Files(const Bytes& input) { testing::WriteFile(in, input); }
};

// Takes the request by value, so a caller can change its own copy and run it again on other files.
// What Write returns are the editor's remarks to the user, which some tests check; exceptions pass
// through.
std::vector<std::string> EditInto(EditRequest r, const std::string& in, const std::string& out) {
  r.input = in;
  r.output = out;
  RecordingEditor editor(r);
  return editor.Write(out);
}

// The whole record, head and sound included, for edits that must copy a record unchanged.
Bytes RecordBytes(const Bytes& file, const RecordingFrame& f) {
  return Bytes(file.begin() + f.Offset, file.begin() + f.End());
}
// The packet is the last part of a record. Comparing it alone leaves room for an edit that changes
// the pointer, the click or the sound but not the picture.
Bytes PacketBytes(const Bytes& file, const RecordingFrame& f) {
  return Bytes(file.begin() + f.PacketOffset(), file.begin() + f.End());
}

// Every frame's picture, in order.
std::vector<std::vector<uint8_t>> Pictures(const RecordingReader& r) {
  std::vector<std::vector<uint8_t>> out;
  // One canvas is carried through all frames, since a frame brings just the regions painted in it;
  // the picture of frame 20, which paints nothing, is what earlier frames left.
  FrameCanvas c = r.NewCanvas();
  for (size_t i = 0; i < r.Frames().size(); ++i) {
    r.ApplyFrame(i, c);
    out.push_back(c.Pixels());
  }
  return out;
}

std::vector<int16_t> Sound(const RecordingReader& r) {
  // One decoder serves the whole stream: GSM decoding carries state from block to block, so a
  // fresh decoder for each frame would disturb the sound at the frame borders.
  Wav49Decoder decoder;
  std::vector<int16_t> pcm;
  for (size_t i = 0; i < r.Frames().size(); ++i) {
    const Bytes a = r.ReadAudio(i);
    decoder.Decode(a.data(), a.size(), pcm);
  }
  return pcm;
}

// Where the tone starts, in ms: the first 40 ms block that is loud.
int64_t OnsetMs(const std::vector<int16_t>& pcm) {
  // A block is 320 samples, 40 ms at 8000 a second; an incomplete one at the end is not looked at.
  for (size_t b = 0; (b + 1) * 320 <= pcm.size(); ++b) {
    double sum = 0;
    for (size_t i = b * 320; i < (b + 1) * 320; ++i) sum += static_cast<double>(pcm[i]) * pcm[i];
    // Root mean square against 1000: the scene's tone has an amplitude of 8000, so about 5657,
    // while silence stays near 0.
    if (std::sqrt(sum / 320) > 1000) return static_cast<int64_t>(b) * 40;
  }
  // No block was loud.
  return -1;
}

// The parameter is the recording's bits a pixel.
class EditDepth : public ::testing::TestWithParam<int32_t> {};

TEST_P(EditDepth, CutKeepsTheSpansPicturesRecordsAndSound) {
  const Bytes input = EditScene::File(GetParam());
  Files f(input);
  EditRequest r;
  r.kind = EditKind::Cut;
  r.fromMs = 1250;  // frame 12 is on screen
  r.toMs = 4500;    // frame 44 is the last before
  EditInto(r, f.in, f.out);

  const RecordingReader in = RecordingReader::Open(f.in), out = RecordingReader::Open(f.out);
  // Frames 12 to 44, both included: 44 - 12 + 1 = 33, which at 100 ms a frame gives the 3300 ms
  // below.
  ASSERT_EQ(out.Frames().size(), 33u);
  EXPECT_TRUE(out.Finished());
  EXPECT_EQ(out.Header().FrameCount, 33);
  EXPECT_EQ(out.Header().DurationMs, 3300);
  // StartTime counts in days. The cut begins at frame 12's own start, 1200 ms, and not at the 1250
  // ms asked for; the tolerance of 1e-9 days is under 0.1 ms.
  EXPECT_NEAR(out.Header().StartTime, in.Header().StartTime + 1200 / 86400000.0, 1e-9);
  EXPECT_EQ(out.DibHeader(), in.DibHeader());

  // The first frame is the whole picture in one region.
  const Bytes first = out.ReadPacket(0);
  // The first kept frame has no earlier picture to build on, so it must carry all the pixels
  // itself: one region head and one full image.
  ASSERT_EQ(first.size(), RegionBlock::HeadSize + static_cast<size_t>(in.Header().ImageSize));
  const RegionBlock whole = RegionBlock::Decode(first.data());
  EXPECT_EQ(whole.Right, EditScene::Width);
  EXPECT_EQ(whole.Bottom, EditScene::Height);

  const auto before = Pictures(in), after = Pictures(out);
  const Bytes inBytes = testing::ReadFile(f.in), outBytes = testing::ReadFile(f.out);
  for (size_t k = 0; k < 33; ++k) {
    EXPECT_EQ(after[k], before[12 + k]) << "frame " << k;
    // Frame 0 of the cut was rewritten as a whole picture, so its record differs from the input's;
    // the later ones must be copied byte for byte.
    if (k > 0) {
      EXPECT_EQ(RecordBytes(outBytes, out.Frames()[k]), RecordBytes(inBytes, in.Frames()[12 + k])) << k;
    }
  }
  // The sound begins at the block nearest 1.2 s (block 30) and runs to the last kept record's end.
  EXPECT_EQ(out.TotalAudioBytes(), (112 - 30) * 65);
  // The 112 above is what the scene has handed over by the end of frame 44: 45 * 5 / 2, rounded
  // down. The 82 blocks left decode to 26240 samples, more than the 8000 taken next.
  const std::vector<int16_t> pcm = Sound(out);
  const std::vector<int16_t> tone(pcm.begin(), pcm.begin() + 8000);  // the tone runs to 1.4 s here
  EXPECT_NEAR(test::LoudestFrequency(tone, 8000, 400, 480), 440, 2);
}

TEST_P(EditDepth, CutSoundStaysInStepWithTheFrames) {
  Files f(EditScene::File(GetParam()));
  EditRequest r;
  r.kind = EditKind::Cut;
  // 500 ms is 12.5 blocks of sound, so a cut between whole blocks must miss the frame's start by
  // 20 ms.
  r.fromMs = 500;  // frame 5; the tone then starts 500 ms into the cut
  const std::vector<std::string> said = EditInto(r, f.in, f.out);
  const RecordingReader out = RecordingReader::Open(f.out);
  EXPECT_EQ(out.Frames().size(), 55u);
  const int64_t onset = OnsetMs(Sound(out));
  EXPECT_NEAR(static_cast<double>(onset), 500, 40) << "the tone starts within a block of where the frames put it";
  ASSERT_EQ(said.size(), 1u);
  // The editor has to tell the user about that half block.
  EXPECT_NE(said[0].find("20 ms after"), std::string::npos) << said[0];
}

TEST_P(EditDepth, SqueezeShortensOnlyTheSilentStillStretch) {
  Files f(EditScene::File(GetParam()));
  EditRequest r;
  r.kind = EditKind::Squeeze;
  // 500 ms is five frames of 100 ms, the part of an idle stretch that stays.
  r.idleMs = 500;
  const std::vector<std::string> said = EditInto(r, f.in, f.out);
  // Frames 32..49 are idle: 5 stay, 37..49 go (1.3 s). The tone stretch and the clicks stay.
  ASSERT_EQ(said.size(), 1u);
  // The stretch runs from 3.7 s to 5.0 s. The two clock times are rounded to whole seconds, while
  // the length keeps its tenth.
  EXPECT_EQ(said[0], "removed 00:00:04\u201300:00:05, 1.3 s");
  const RecordingReader in = RecordingReader::Open(f.in), out = RecordingReader::Open(f.out);
  ASSERT_EQ(out.Frames().size(), 47u);
  EXPECT_EQ(out.Header().DurationMs, 4700);
  const Bytes inBytes = testing::ReadFile(f.in), outBytes = testing::ReadFile(f.out);
  const auto before = Pictures(in), after = Pictures(out);
  for (size_t k = 0; k < 47; ++k) {
    // Output frames 0 to 36 are the input's own; from there on 13 are missing, so output 37 is
    // input 50.
    const size_t source = k < 37 ? k : k + 13;
    // Even the record behind the gap can be copied unchanged: the removed frames painted nothing,
    // so frame 50 still finds the picture it was painted on.
    EXPECT_EQ(RecordBytes(outBytes, out.Frames()[k]), RecordBytes(inBytes, in.Frames()[source])) << k;
    EXPECT_EQ(after[k], before[source]) << k;
  }

  // Without the sound the tone's stretch (frames 10..25, nothing painted) is idle too.
  r.dropSound = true;
  // A second folder, so that this run starts from an untouched input and writes its own output.
  Files g(EditScene::File(GetParam()));
  const std::vector<std::string> quiet = EditInto(r, g.in, g.out);
  ASSERT_EQ(quiet.size(), 2u);
  // Of frames 10 to 25 the first five stay and 15 to 25 go: 11 frames from 1.5 s to 2.6 s. With
  // the 13 idle ones gone as well, 60 - 11 - 13 = 36 remain.
  EXPECT_EQ(quiet[0], "removed 00:00:02\u201300:00:03, 1.1 s");
  EXPECT_EQ(RecordingReader::Open(g.out).Frames().size(), 36u);
}

// The frames whose regions (to the end of their last word) meet an area.
bool Meets(const RegionBlock& b, int32_t bits, const std::vector<EditArea>& areas) {
  // Rows are padded to whole words, and the padding counts as covered. At 8 bits a region 10
  // pixels wide takes 12 bytes and so reaches 12 pixels; at 32 bits nothing is added.
  const int32_t right = b.Left + RowStride((b.Right - b.Left) * bits) * 8 / bits;
  // Right and bottom edges are exclusive: a region that ends at x = 40 does not meet an area that
  // starts there.
  for (const EditArea& a : areas)
    if (b.Left < a.Right() && a.X < right && b.Top < a.Bottom() && a.Y < b.Bottom) return true;
  return false;
}

// Bits a pixel and the kind of fill, in every combination.
class RedactCase : public ::testing::TestWithParam<std::tuple<int32_t, AreaFill>> {};

// Plays input and output side by side and works out each expected pixel from the input's canvas,
// so the editor's own fill code is not used to judge itself. The span is frames 5 to 54. Frame 5
// has to lay the cover and frame 55 has to bring back the true picture, so the records of these
// two may differ from the input's.
TEST_P(RedactCase, CoversTheAreasInTheSpanAndNothingElse) {
  const auto [bits, fill] = GetParam();
  Files f(EditScene::File(bits));
  EditRequest r;
  r.kind = EditKind::Redact;
  r.areas = {{40, 0, 24, 12}, {60, 30, 20, 20}};
  r.fill = fill;
  r.fromMs = 500;  // frames 5 ..
  r.toMs = 5500;   // .. 54
  EditInto(r, f.in, f.out);

  const RecordingReader in = RecordingReader::Open(f.in), out = RecordingReader::Open(f.out);
  ASSERT_EQ(out.Frames().size(), in.Frames().size());
  const Bytes inBytes = testing::ReadFile(f.in), outBytes = testing::ReadFile(f.out);
  // Black: zero at 32 bits; at 8 bits the darkest entry of the palette.
  uint32_t black = 0;
  // Above the greatest possible sum, 3 * 255 = 765, so the first entry is taken. Among equally
  // dark entries the lowest index wins, and an empty table leaves black at 0.
  int darkest = 1 << 30;
  for (size_t c = 0; c < in.ColourTable().size(); ++c) {
    const uint32_t rgb = in.ColourTable()[c];
    const int level = static_cast<int>((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF));
    if (level < darkest) darkest = level, black = static_cast<uint32_t>(c);
  }
  FrameCanvas a = in.NewCanvas(), b = out.NewCanvas();
  std::vector<RegionBlock> changed;
  for (size_t i = 0; i < in.Frames().size(); ++i) {
    // Emptied for each frame, so that the check below sees this frame's regions and no earlier
    // ones.
    changed.clear();
    in.ApplyFrame(i, a, &changed);
    out.ApplyFrame(i, b);
    const bool span = i >= 5 && i <= 54;
    for (int32_t y = 0; y < EditScene::Height; ++y)
      for (int32_t x = 0; x < EditScene::Width; ++x) {
        // The raw pixel value: a palette index at 8 bits, four bytes with the lowest first at 32.
        const auto pixel = [&](const FrameCanvas& c, int32_t px, int32_t py) -> uint32_t {
          const uint8_t* p = c.Row(py) + px * bits / 8;
          return bits == 8 ? p[0] : static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
        };
        // The two areas share no pixel, so it does not matter which is tried first.
        const EditArea* in_area = nullptr;
        for (const EditArea& e : r.areas)
          if (x >= e.X && x < e.Right() && y >= e.Y && y < e.Bottom()) in_area = &e;
        // Outside the span, and in it outside the areas, the input's pixel must show. That
        // includes frame 55 and later, where nothing of the cover may remain.
        uint32_t expected = pixel(a, x, y);
        if (span && in_area) {
          // A pixelated area shows squares of 16 pixels counted from the area's own corner, each
          // in the colour of its top left pixel in the current input picture. In the second area,
          // (79, 49) is 19 pixels in both ways, rounded down to 16, so it takes the colour of (76,
          // 46).
          expected = black;
          if (fill == AreaFill::Pixelate)
            expected = pixel(a, in_area->X + (x - in_area->X) / 16 * 16, in_area->Y + (y - in_area->Y) / 16 * 16);
        }
        ASSERT_EQ(pixel(b, x, y), expected) << "frame " << i << " at " << x << "," << y;
      }
    const RecordingFrame &fi = in.Frames()[i], &fo = out.Frames()[i];
    if (!span && i != 55) {
      EXPECT_EQ(RecordBytes(outBytes, fo), RecordBytes(inBytes, fi)) << "frame " << i << " lies outside the span";
    } else if (i != 5 && i != 55) {
      // A packet that paints nothing under the cover must pass unchanged. The whole record cannot
      // be compared here, since its head may hold a hidden pointer.
      bool meets = false;
      for (const RegionBlock& c : changed) meets = meets || Meets(c, bits, r.areas);
      if (!meets) {
        EXPECT_EQ(PacketBytes(outBytes, fo), PacketBytes(inBytes, fi)) << "frame " << i;
      }
      // The pointer (x = 5 + i, y = 40) comes within reach of the second area from frame 32 on.
      const bool near = fi.CursorX > 60 - RecordingEditor::PointerReach;
      // The pointer's row, 40, lies within the second area's rows 30 to 49, and by frame 54 it has
      // come to x = 59, still left of the area. So the distance to the left edge alone decides.
      EXPECT_EQ(fo.CursorX, near ? EditedRecordingWriter::HiddenPointer : fi.CursorX) << "frame " << i;
    }
  }
}

TEST_P(EditDepth, DropsAloneKeepEveryPicture) {
  Files f(EditScene::File(GetParam()));
  EditRequest r;
  // No edit kind is set: the drops work on the whole recording.
  r.dropSound = r.dropPointer = true;
  EditInto(r, f.in, f.out);
  const RecordingReader in = RecordingReader::Open(f.in), out = RecordingReader::Open(f.out);
  ASSERT_EQ(out.Frames().size(), in.Frames().size());
  EXPECT_EQ(out.Header().HasSound, 0);
  EXPECT_EQ(out.TotalAudioBytes(), 0);
  EXPECT_EQ(out.Header().DurationMs, in.Header().DurationMs);
  EXPECT_EQ(out.Header().StartTime, in.Header().StartTime);
  const Bytes inBytes = testing::ReadFile(f.in), outBytes = testing::ReadFile(f.out);
  for (size_t i = 0; i < in.Frames().size(); ++i) {
    const RecordingFrame& o = out.Frames()[i];
    EXPECT_EQ(o.CursorX, EditedRecordingWriter::HiddenPointer);
    EXPECT_EQ(o.ClickCode, 0);
    // The record heads and the sound change, so the packets are compared by themselves.
    EXPECT_EQ(PacketBytes(outBytes, o), PacketBytes(inBytes, in.Frames()[i]));
  }
}

TEST_P(EditDepth, AnUnfinishedRecordingIsEditedToItsLastWholeFrame) {
  testing::RecordingBuilder rec = EditScene::Build(GetParam());
  Bytes file = rec.Unfinished();
  // Leaves frames 0 to 39 whole and 20 bytes of the next record, which the reader must leave out.
  file.resize(rec.RecordEnd(39) + 20);  // the process ended while frame 40 was written
  Files f(file);
  EditRequest r;
  r.kind = EditKind::Cut;
  r.fromMs = 1000;
  EditInto(r, f.in, f.out);
  const RecordingReader in = RecordingReader::Open(f.in), out = RecordingReader::Open(f.out);
  ASSERT_EQ(in.Frames().size(), 40u);
  EXPECT_TRUE(out.Finished());
  EXPECT_FALSE(out.Truncated());
  ASSERT_EQ(out.Frames().size(), 30u);  // frames 10..39: the sound paces them at 100 ms
  // 40 whole frames carry 40 * 5 / 2 = 100 blocks, or 4000 ms of sound, which gives 100 ms a
  // frame; 30 frames are kept.
  EXPECT_EQ(out.Header().DurationMs, 3000);
  // The last picture rests on the ones before it, so one comparison covers the chain.
  EXPECT_EQ(Pictures(out).back(), Pictures(in).back());
}

TEST(EditStub, AnotherHeadKeepsTheRecordingBehindIt) {
  Files f(EditScene::File(32));
  const std::string stub = f.dir / "other.hdf";
  testing::WriteFile(stub, test::FakePlayerStub(0x800));
  EditRequest r;
  // Dropping the pointer leaves the pictures alone, so they can be compared across the change of
  // head.
  r.dropPointer = true;
  r.stubPath = stub;
  EditInto(r, f.in, f.out);
  const RecordingReader in = RecordingReader::Open(f.in), out = RecordingReader::Open(f.out);
  EXPECT_EQ(out.StubLength(), 0x800);
  const Bytes outBytes = testing::ReadFile(f.out);
  EXPECT_EQ(Bytes(outBytes.begin(), outBytes.begin() + 0x800), testing::ReadFile(stub));
  // The new head must be in the file byte for byte, and the recording must still be found and play
  // the same behind it.
  EXPECT_EQ(Pictures(out), Pictures(in));

  // Only a player stub is taken as a head.
  testing::WriteFile(stub, Bytes(100, 7));
  EXPECT_THROW(EditInto(r, f.in, f.dir / "other.exe"), std::exception);
}

INSTANTIATE_TEST_SUITE_P(Depths, EditDepth, ::testing::Values(32, 8));
// Two depths by two fills: four runs.
INSTANTIATE_TEST_SUITE_P(Fills, RedactCase,
                         ::testing::Combine(::testing::Values(32, 8),
                                            ::testing::Values(AreaFill::Black, AreaFill::Pixelate)));

TEST(EditRefusal, RequestsThatCannotBeDone) {
  test::TempDir dir;
  const std::string in = dir / "in.exe";
  testing::WriteFile(in, EditScene::File(32));
  // A second name for the same file, which a comparison of path texts would not notice.
  std::filesystem::create_hard_link(in, dir / "link.exe");
  testing::RecordingBuilder broken = EditScene::Build(32);
  Bytes damaged = broken.Finished(6000);
  // Record 21 starts where record 20 ends.
  damaged[broken.RecordEnd(20) + 12] = 9;  // frame 21's ClickCode
  testing::WriteFile(dir / "damaged.exe", damaged);
  // A record whose head is sound but whose packet is no zlib stream.
  Bytes garbled = broken.Finished(6000);
  const size_t packet40 = broken.RecordEnd(40) - 8;  // inside frame 40's packet
  // An exclusive or with a value other than zero changes the byte whatever it held.
  for (size_t i = 0; i < 4; ++i) garbled[packet40 + i] ^= 0x5A;
  testing::WriteFile(dir / "garbled.exe", garbled);

  struct Case {
    const char* what;
    EditRequest request;
    std::string input, output, says;
  };
  EditRequest cut;
  cut.kind = EditKind::Cut;
  cut.fromMs = 1000;
  EditRequest late = cut;
  late.fromMs = 9000;
  EditRequest backwards = cut;
  backwards.toMs = 500;
  // Dropping the sound needs no picture, yet the bad packet must still be found and its frame
  // named.
  EditRequest drop;
  drop.dropSound = true;
  EditRequest off;
  off.kind = EditKind::Redact;
  // Reaches to x = 110 on a picture 96 wide.
  off.areas = {{90, 10, 20, 10}};
  const std::vector<Case> cases = {
      {"OUT is IN", cut, in, in, "OUT is IN"},
      {"OUT is IN by another name", cut, in, dir / "link.exe", "OUT is IN"},
      {"OUT is IN by a path with ./", cut, in, (dir.Path() / "." / "in.exe").string(), "OUT is IN"},
      {"a damaged input", cut, dir / "damaged.exe", dir / "o.exe", "damaged"},
      {"a garbled packet, cut", cut, dir / "garbled.exe", dir / "o.exe", "frame 40"},
      {"a garbled packet, drops only", drop, dir / "garbled.exe", dir / "o.exe", "frame 40"},
      {"--from behind the end", late, in, dir / "o.exe", "behind the end"},
      {"--from after --to", backwards, in, dir / "o.exe", "before --to"},
      {"an area off the picture", off, in, dir / "o.exe", "not inside the picture"},
  };
  for (const Case& c : cases) {
    EditRequest r = c.request;
    r.input = c.input;
    r.output = c.output;
    try {
      // The refusal may come from the constructor or from Write; both stand inside the try.
      RecordingEditor editor(r);
      // The path written to is o.exe in each case, so OUT is IN must be recognised from the
      // request's output, and the input is not overwritten if the check fails.
      editor.Write(dir / "o.exe");
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // (The program writes through a staged file that only a complete edit renames into place.)
}

TEST(RegionUnionBands, OverlapsBecomeOrderedDisjointBlocks) {
  // What a rewritten packet needs: a region and an area that overlap it in part.
  RegionUnion u(100, 50, 8);
  u.Add(10, 5, 30, 20);  // Left moves to 8
  // Overlaps the first rectangle in x 20 to 29 and y 10 to 19.
  u.Add(20, 10, 60, 40);
  const std::vector<RegionBlock> blocks = u.Blocks();
  // Counts how often each pixel is covered: 2 would mean overlapping blocks, 0 a gap.
  std::vector<int> cover(100 * 50);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const RegionBlock& b = blocks[i];
    if (i > 0) {
      EXPECT_GE(b.Top, blocks[i - 1].Top);
    }
    // At 8 bits a word holds four pixels, and a region must start on a word.
    EXPECT_EQ(b.Left % 4, 0);
    for (int32_t y = b.Top; y < b.Bottom; ++y)
      for (int32_t x = b.Left; x < b.Right; ++x) ++cover[y * 100 + x];
  }
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      const bool wanted = (x >= 8 && x < 30 && y >= 5 && y < 20) || (x >= 20 && x < 60 && y >= 10 && y < 40);
      // The left edge was widened to 8, but the right edge stays at 30: it is not rounded up.
      ASSERT_EQ(cover[y * 100 + x], wanted ? 1 : 0) << x << "," << y;
    }
}

}  // namespace
}  // namespace quorvane
