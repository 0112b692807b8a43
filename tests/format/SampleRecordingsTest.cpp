// The desktop reader against the sample recordings of tests/data/recordings and the values
// their writer fed in (expected.txt, described in that folder's README.md). Other readers of
// the format check themselves against the same files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "format/RecordingFormatError.h"
#include "format/RecordingReader.h"
#include "util/ByteOrder.h"

namespace quorvane {
namespace {

const std::filesystem::path Folder = std::filesystem::path(QUORVANE_TEST_DATA) / "recordings";

// A running FNV-1a hash: several Add calls give the same value as one call with all their bytes
// joined. With nothing added it keeps its starting value, which is what a recording without frames
// or audio must have in expected.txt.
struct Fnv1a64 {
  uint64_t value = 0xCBF29CE484222325u;
  void Add(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) value = (value ^ p[i]) * 0x100000001B3u;
  }
  void Add(const std::vector<uint8_t>& b) { Add(b.data(), b.size()); }
  std::string Hex() const {
    // 16 hex digits and the terminating zero. Leading zeros are kept, because the result is
    // compared as text.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
  }
};

// One line of expected.txt: the file's name and its key=value pairs.
struct Expected {
  std::string file;
  std::map<std::string, std::string> values;
  // A missing key adds a failure and gives -1, so the remaining values of the file are still
  // checked. Text that is no number makes stoll throw.
  long long Int(const std::string& key) const {
    const auto it = values.find(key);
    if (it == values.end()) {
      ADD_FAILURE() << file << " has no " << key;
      return -1;
    }
    return std::stoll(it->second);
  }
  // The replacement text for a missing key equals no hash or ending, so the comparison fails and
  // its message names the key.
  std::string Text(const std::string& key) const {
    const auto it = values.find(key);
    return it == values.end() ? "(missing " + key + ")" : it->second;
  }
};

std::vector<Expected> ReadExpected() {
  std::ifstream in(Folder / "expected.txt");
  EXPECT_TRUE(in) << "cannot open " << (Folder / "expected.txt");
  std::vector<Expected> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Expected e;
    words >> e.file;
    for (std::string pair; words >> pair;) {
      const size_t eq = pair.find('=');
      // The split is at the first '=', so a value may contain more of them. A word without one
      // becomes a key with an empty value.
      e.values[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
    }
    out.push_back(e);
  }
  return out;
}

TEST(SampleRecordings, EveryKindIsThereAndEveryFileListed) {
  std::set<std::string> listed, kinds;
  for (const Expected& e : ReadExpected()) {
    listed.insert(e.file);
    kinds.insert("bits=" + e.Text("bits"));
    kinds.insert("ending=" + e.Text("ending"));
    if (e.Int("audio_bytes") > 0) kinds.insert("audio");
    if (e.Int("stub") == 0) kinds.insert("no stub");
  }
  // Guards the samples themselves: if one were removed, the next test would still pass on the rest
  // while a depth or an ending went untested.
  for (const char* kind : {"bits=4", "bits=8", "bits=16", "bits=32", "audio", "ending=stopped", "ending=cut",
                           "ending=unfinished", "no stub"})
    EXPECT_TRUE(kinds.count(kind)) << "no sample recording has " << kind;
  for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
    const std::string name = entry.path().filename().string();
    if (name == "expected.txt" || name == "README.md") continue;
    EXPECT_TRUE(listed.count(name)) << name << " has no line in expected.txt";
  }
}

TEST(SampleRecordings, TheReaderFindsWhatWasRecorded) {
  for (const Expected& e : ReadExpected()) {
    SCOPED_TRACE(e.file);
    const std::string path = (Folder / e.file).string();
    const int64_t stub = e.Int("stub");
    if (stub == 0) {
      // Nothing tells where a stub would end, so such a file is read only when told it has none.
      EXPECT_THROW(RecordingReader::Open(path), RecordingFormatError);
    }
    RecordingReader r = stub == 0 ? RecordingReader::Open(path, 0) : RecordingReader::Open(path);
    EXPECT_EQ(r.StubLength(), stub);
    EXPECT_EQ(r.Header().Width, e.Int("width"));
    EXPECT_EQ(r.Header().Height, e.Int("height"));
    EXPECT_EQ(r.BitsPerPixel(), e.Int("bits"));
    EXPECT_EQ(r.Header().HasSound, e.Int("sound"));
    EXPECT_EQ(r.Header().FrameCount, e.Int("header_frames"));
    EXPECT_EQ(r.Header().DurationMs, e.Int("duration_ms"));
    // Stops the whole test, later files included, since the hashes below mean nothing when the
    // frames differ in number.
    ASSERT_EQ(static_cast<long long>(r.Frames().size()), e.Int("frames"));
    EXPECT_EQ(r.TotalAudioBytes(), e.Int("audio_bytes"));
    const std::string ending = e.Text("ending");
    // A cut recording had been closed properly before it lost its end, so it counts as finished
    // and truncated at once.
    EXPECT_EQ(r.Finished(), ending != "unfinished");
    EXPECT_EQ(r.Truncated(), ending == "cut") << r.Note();
    EXPECT_FALSE(r.Damaged()) << r.Note();
    EXPECT_EQ(r.TrailingBytes(), 0);

    // The heads hash covers cursor and click of each frame, and canvases covers the full screen
    // after every frame, so an error in the middle shows even if later frames paint over it.
    Fnv1a64 heads, audio, canvases, last;
    FrameCanvas canvas = r.NewCanvas();
    for (size_t i = 0; i < r.Frames().size(); ++i) {
      const RecordingFrame& f = r.Frames()[i];
      // Two 4-byte coordinates and the click. They are written in a fixed byte order, so the hash
      // does not depend on the machine.
      uint8_t head[9];
      le::PutI32(head, f.CursorX);
      le::PutI32(head + 4, f.CursorY);
      head[8] = f.ClickCode;
      heads.Add(head, sizeof head);
      audio.Add(r.ReadAudio(i));
      // One canvas is carried through all frames in order, because a packet holds just the blocks
      // it repaints and relies on the pixels left by those before.
      r.ApplyFrame(i, canvas);
      canvases.Add(canvas.Pixels());
    }
    // Without frames the blank canvas is not hashed, and last keeps the starting value.
    if (!r.Frames().empty()) last.Add(canvas.Pixels());
    EXPECT_EQ(heads.Hex(), e.Text("heads_fnv"));
    EXPECT_EQ(audio.Hex(), e.Text("audio_fnv"));
    EXPECT_EQ(last.Hex(), e.Text("last_canvas_fnv"));
    EXPECT_EQ(canvases.Hex(), e.Text("canvases_fnv"));
  }
}

}  // namespace
}  // namespace quorvane
