// quorvane-export run as users run it, on recordings built here with known pictures and sound;
// what it writes is read back with ffprobe and ffmpeg and compared with what quorvane-play --png
// shows of the same frame.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "export/SceneRecording.h"
#include "player/PlayerProcess.h"
#include "player/PointerOverlay.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

using test::TempDir;
using testing::Bytes;
using testing::Quote;
using testing::RecordingBuilder;
using testing::RunCommand;
using testing::Scene;

// The exporter's and player's paths come from build-time macros and go into shell commands without
// Quote, so neither may hold a blank or another character the shell treats specially.
const std::string Exporter = QUORVANE_EXPORT;
const std::string Player = QUORVANE_PLAYER;
// The pictures as `quorvane-play --png` gives them: without the pointer's marks.
const std::string Bare = " --no-pointer --no-clicks ";

using Rgb = std::vector<uint8_t>;  // rgb24 rows

// A wrong status is recorded with EXPECT, which doesn't stop the caller: it still gets the output
// and goes on. `expected` is there for commands that should fail.
std::string Shell(const std::string& command, int expected = 0) {
  const auto r = RunCommand(command);
  EXPECT_EQ(r.status, expected) << command << "\n" << r.output;
  return r.output;
}

// A recording of the scene written to `path`, behind the player stub as users get it.
void WriteScene(const std::string& path, int32_t bits, bool sound = true, bool peStub = false) {
  // The default stub is the player's own binary. The length given to Finished is 10 frames of 100
  // ms, so 1000 ms, which is where the 1.0 s in the duration checks comes from.
  const auto rec = Scene::Build(bits, sound, peStub ? testing::PeStub() : testing::ReadFile(Player));
  testing::WriteFile(path, rec.Finished(Scene::Frames * Scene::FrameMs));
}

// Each stream's fields, in stream order ("codec_type", "codec_name", "width", ...).
std::vector<std::map<std::string, std::string>> Streams(const std::string& file) {
  std::vector<std::map<std::string, std::string>> out;
  // The compact writer without its prefix gives one line per stream, with fields split by '|',
  // such as "codec_name=h264|codec_type=video|width=160".
  std::istringstream lines(
      Shell("ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,pix_fmt "
            "-of compact=p=0 " +
            Quote(file)));
  for (std::string line; std::getline(lines, line);) {
    std::map<std::string, std::string> f;
    std::istringstream fields(line);
    // Splits at the first '=' and skips pieces without one. A field ffprobe doesn't print is
    // missing from the map, so at() on it throws rather than comparing an empty string.
    for (std::string kv; std::getline(fields, kv, '|');)
      if (const size_t eq = kv.find('='); eq != std::string::npos) f[kv.substr(0, eq)] = kv.substr(eq + 1);
    out.push_back(f);
  }
  return out;
}

double DurationOf(const std::string& file) {
  // The two writer options drop the section wrapper and the key, leaving a bare number for stod,
  // which throws if ffprobe printed no number.
  return std::stod(Shell("ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 " + Quote(file)));
}

// Every picture of a video or GIF, as rgb24.
std::vector<Rgb> Pictures(const TempDir& dir, const std::string& file, int32_t w, int32_t h) {
  const std::string raw = dir / "pictures.raw";
  Shell("ffmpeg -v error -y -i " + Quote(file) + " -f rawvideo -pix_fmt rgb24 " + Quote(raw));
  const Bytes all = testing::ReadFile(raw);
  // Raw video has no marks between pictures, so w and h must be the file's real size. At 160 x 120
  // a picture is 160 * 120 * 3 = 57600 bytes.
  const size_t size = static_cast<size_t>(w) * h * 3;
  std::vector<Rgb> out;
  // Cuts the bytes into whole pictures; a remainder shorter than one picture is dropped. Callers
  // check the count before they index the result.
  for (size_t at = 0; at + size <= all.size(); at += size) out.emplace_back(all.begin() + at, all.begin() + at + size);
  return out;
}

// On failure the result is empty and w and h keep the caller's values. Callers start them at 0, so
// a failed read shows up as a wrong width or as a PSNR of 0.
Rgb ReadPng(const std::string& path, int32_t& w, int32_t& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // The format has to be set between the two libpng calls: begin fills in the file's own format,
  // and both PNG_IMAGE_SIZE and the conversion in finish go by this field.
  image.format = PNG_FORMAT_RGB;
  Rgb rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
  return rgb;
}

// What the player shows of frame `frame` (without its pointer marks).
Rgb PlayerFrame(const TempDir& dir, const std::string& recording, int frame) {
  // Each call overwrites the same player.png, which is harmless to earlier results because the
  // pixels are returned in memory.
  const std::string png = dir / "player.png";
  Shell(Player + " --png " + std::to_string(frame) + " " + Quote(recording) + " " + Quote(png));
  int32_t w = 0, h = 0;
  return ReadPng(png, w, h);
}

double Psnr(const Rgb& a, const Rgb& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.size())));
}

// The sound of a file at 8000 Hz mono.
std::vector<int16_t> Sound(const TempDir& dir, const std::string& file) {
  const std::string raw = dir / "sound.raw";
  Shell("ffmpeg -v error -y -i " + Quote(file) + " -map 0:a -f s16le -ac 1 -ar 8000 " + Quote(raw));
  const Bytes b = testing::ReadFile(raw);
  // Two bytes make one sample; an odd last byte would be dropped.
  std::vector<int16_t> s(b.size() / 2);
  // Joins the little-endian pair, low byte first. The cast restores the sign: 0xFF 0xFF is 65535
  // as an int and becomes -1.
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(b[2 * i] | b[2 * i + 1] << 8);
  return s;
}

// The tone's pitch from the rising zero crossings of the loud part.
double Pitch(const std::vector<int16_t>& s) {
  size_t first = 0, last = 0, rises = 0;
  // Skips 400 samples, 50 ms, at either end, where the tone may start or fade. Writing the bound
  // as i + 400 keeps a short sound from wrapping the unsigned size, and starting at 400 makes s[i
  // - 1] valid.
  for (size_t i = 400; i + 400 < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (rises++ == 0) first = i;
      last = i;
    }
  // n rises enclose n - 1 whole periods. At 440 Hz a period is about 18.18 samples, so 396 rises
  // span about 7182 samples and 395 * 8000 / 7182 gives 440. With fewer than two rises there is no
  // period to measure, and 0 fails the caller's check.
  return rises < 2 ? 0 : 8000.0 * static_cast<double>(rises - 1) / static_cast<double>(last - first);
}

TEST(ExportVideo, StreamsPicturesAndSoundMatchTheRecording) {
  struct Case {
    const char* name;
    const char* out;
    int32_t bits;
    bool sound, peStub;
    const char* video;
    const char* audio;  // nullptr: no sound stream
  };
  const Case cases[] = {
      {"mp4 at 32 bits", "out.mp4", 32, true, false, "h264", "aac"},
      {"mp4 at 8 bits, PE stub", "out.mp4", 8, true, true, "h264", "aac"},
      {"webm at 32 bits", "out.webm", 32, true, false, "vp9", "opus"},
      {"mp4 without sound", "out.mp4", 32, false, false, "h264", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case matters: three of them write out.mp4, and the exporter refuses an
    // existing output unless --force is given.
    TempDir dir;
    const std::string rec = dir / "SCR.exe", out = dir / c.out;
    WriteScene(rec, c.bits, c.sound, c.peStub);
    Shell(Exporter + Bare + Quote(rec) + " " + Quote(out));
    const auto streams = Streams(out);
    // ASSERT, because the lines below index streams[0] and, with sound, streams[1]. It ends the
    // whole test, so later cases don't run after a failure here.
    ASSERT_EQ(streams.size(), c.audio ? 2u : 1u);
    EXPECT_EQ(streams[0].at("codec_type"), "video");
    EXPECT_EQ(streams[0].at("codec_name"), c.video);
    EXPECT_EQ(streams[0].at("pix_fmt"), "yuv420p");
    EXPECT_EQ(streams[0].at("width"), std::to_string(Scene::Width));
    EXPECT_EQ(streams[0].at("height"), std::to_string(Scene::Height));
    // The scene lasts one second; the length may be off by one frame, 0.1 s.
    EXPECT_NEAR(DurationOf(out), 1.0, Scene::FrameMs / 1000.0);

    const auto pictures = Pictures(dir, out, Scene::Width, Scene::Height);
    ASSERT_EQ(pictures.size(), static_cast<size_t>(Scene::Frames));
    // Both codecs are lossy here, so the pictures are compared by PSNR. Frame 0 checks the start
    // and frame 6 that later pictures haven't slipped: the scene moves with each frame, so a
    // neighbour would differ visibly.
    for (int frame : {0, 6}) EXPECT_GE(Psnr(pictures[frame], PlayerFrame(dir, rec, frame)), 35.0) << "frame " << frame;

    if (c.audio) {
      EXPECT_EQ(streams[1].at("codec_type"), "audio");
      EXPECT_EQ(streams[1].at("codec_name"), c.audio);
      const auto sound = Sound(dir, out);
      EXPECT_NEAR(static_cast<double>(sound.size()), 8000.0, 8000 * 0.03);  // the recorded second
      // The tone is made at 440 Hz, so sound played at the wrong rate would fail here even if its
      // length were right.
      EXPECT_NEAR(Pitch(sound), 440.0, 5.0);
    }
  }
}

TEST(ExportGif, FramesAndDelaysAddUpAndColoursHold) {
  struct Case {
    int32_t bits;
    double psnr;  // at 8 bits the clip has fewer colours than the palette: nothing is lost
  };
  // At 8 bits a pixel is x / 10 + y / 10 + f, at most 15 + 11 + 9 = 35, so the whole clip uses 36
  // colours and fits a GIF palette of 256. The 32-bit gradient has more colours than that and gets
  // the looser bound.
  for (const Case c : {Case{8, 45.0}, Case{32, 30.0}}) {
    SCOPED_TRACE(c.bits);
    TempDir dir;
    const std::string rec = dir / "SCR.exe", out = dir / "out.gif";
    WriteScene(rec, c.bits);
    Shell(Exporter + Bare + Quote(rec) + " " + Quote(out));
    const auto streams = Streams(out);
    ASSERT_EQ(streams.size(), 1u);  // no sound in a GIF
    EXPECT_EQ(streams[0].at("codec_name"), "gif");
    std::istringstream delays(
        Shell("ffprobe -v error -select_streams v -show_entries packet=duration_time -of csv=p=0 " + Quote(out)));
    double total = 0;
    int frames = 0;
    // Each packet's duration is one picture's delay in seconds; the loop's step counts the
    // pictures while its body adds up the time.
    for (std::string d; std::getline(delays, d); ++frames) total += std::stod(d);
    EXPECT_EQ(frames, Scene::Frames);
    // GIF delays are whole hundredths of a second, so the sum may be off by one such unit, with a
    // little room for floating-point error.
    EXPECT_NEAR(total, 1.0, 0.011);
    const auto pictures = Pictures(dir, out, Scene::Width, Scene::Height);
    ASSERT_EQ(pictures.size(), static_cast<size_t>(Scene::Frames));
    EXPECT_GE(Psnr(pictures[6], PlayerFrame(dir, rec, 6)), c.psnr);
  }
}

// The picture the player shows at frame k of the scene with its marks, drawn by the overlay.
Rgb WithMarks(Rgb picture, int k, bool arrow, bool rings) {
  // The overlay keeps state between frames, so it is shown frames 0 to k in order and not just
  // frame k. The click on frame 4 has thus been handed over before marks are asked for at, say,
  // frame 6.
  PointerOverlay overlay;
  RecordingFrame f;
  for (int i = 0; i <= k; ++i) {
    // The comparison stores 1 on the click frame and 0 elsewhere, matching the click codes
    // Scene::Build writes. After the loop f holds frame k, which is what MarksAt is given.
    f.CursorX = Scene::PointerX(i), f.CursorY = Scene::PointerY(i), f.ClickCode = i == Scene::ClickFrame;
    overlay.FrameShown(f, i * Scene::FrameMs);
  }
  // Paint works on 0xRRGGBB words, so the rgb24 bytes are packed first and unpacked again after
  // the marks are drawn.
  std::vector<uint32_t> xrgb(picture.size() / 3);
  for (size_t i = 0; i < xrgb.size(); ++i)
    xrgb[i] = uint32_t{picture[3 * i]} << 16 | uint32_t{picture[3 * i + 1]} << 8 | picture[3 * i + 2];
  for (const auto& m : overlay.MarksAt(k * Scene::FrameMs, &f, arrow, rings))
    PointerOverlay::Paint(m, 1.0, xrgb.data(), Scene::Width, Scene::Height, Scene::Width);
  // The masks keep the low 8 bits of each channel; whatever stands in the top byte of a word is
  // dropped.
  for (size_t i = 0; i < xrgb.size(); ++i)
    picture[3 * i] = xrgb[i] >> 16 & 0xFF, picture[3 * i + 1] = xrgb[i] >> 8 & 0xFF,
                picture[3 * i + 2] = xrgb[i] & 0xFF;
  return picture;
}

// A GIF's passes stream the pictures: memory follows the screen, not the clip. A small file whose
// header claims 1040 s gives 10400 pictures (800 MB if held); the export's peak resident memory
// stays far below that. (Resident, not address space: the libraries' threads reserve stacks by the
// number of cores, which says nothing of the pictures.)
TEST(ExportGif, MemoryFollowsTheScreenNotTheClip) {
  TempDir dir;
  const auto rec = Scene::Build(32, false, testing::ReadFile(Player));
  // Ten real frames under a claimed length of 1040000 ms. At 10 pictures a second that is 10400
  // pictures of 160 * 120 * 4 = 76800 bytes, about 800 MB, from a file that stays small.
  testing::WriteFile(dir / "SCR.exe", rec.Finished(1040000));
  // The full path is needed because a shell's built-in time may not know -f. %M is the peak
  // resident size in kB, and -o keeps it apart from the exporter's own output.
  const auto r = RunCommand("/usr/bin/time -f %M -o " + Quote(dir / "peak-kb") + " " + Exporter + " --fps 10 " +
                            Quote(dir / "SCR.exe") + " " + Quote(dir / "out.gif"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(Streams(dir / "out.gif").at(0).at("codec_name"), "gif");
  const Bytes peakText = testing::ReadFile(dir / "peak-kb");
  const std::string peak(peakText.begin(), peakText.end());
  EXPECT_LT(std::stol(peak), 300L * 1024) << "peak resident kB: " << peak;
}

// PNG pictures are lossless: every picture must be exactly what the player shows.
TEST(ExportPictures, FramesRangesRatesAndMarksAreThePlayers) {
  struct Case {
    const char* options;
    std::vector<int> sources;  // the recording's frame behind each picture
    bool arrow, rings;
  };
  // The end time is exclusive: 0.3 to 0.6 gives frames 3, 4 and 5. At 5 fps pictures lie 200 ms
  // apart and take every second frame. At 20 fps from 0.5 s they lie at 500, 550, 600 ms and so
  // on, so each 100 ms frame appears twice.
  const Case cases[] = {
      {"", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true, true},
      {"--no-clicks --from 0.3 --to 0.6", {3, 4, 5}, true, false},
      {"--no-pointer --no-clicks --from 0.3 --to 0.7", {3, 4, 5, 6}, false, false},
      {"--no-pointer --fps 5", {0, 2, 4, 6, 8}, false, true},
      {"--no-pointer --no-clicks --fps 20 --from 0:00.5", {5, 5, 6, 6, 7, 7, 8, 8, 9, 9}, false, false},
  };
  TempDir dir;
  const std::string rec = dir / "SCR.exe";
  WriteScene(rec, 32);
  std::vector<Rgb> player;
  // The player's frames are the same for every case, so they are fetched once instead of running
  // the player for each picture.
  for (int k = 0; k < Scene::Frames; ++k) player.push_back(PlayerFrame(dir, rec, k));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string folder = dir / "pictures";
    // Emptied for each case, as the file count below would otherwise include the previous case's
    // pictures: the first writes ten, the second three.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    Shell(Exporter + " " + c.options + " " + Quote(rec) + " " + Quote(folder + "/p%02d.png"));
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files += e.is_regular_file();
    ASSERT_EQ(files, c.sources.size());
    for (size_t i = 0; i < c.sources.size(); ++i) {
      SCOPED_TRACE(i);
      // Pictures are numbered from 1 with two digits: i = 8 gives p09.png and i = 9 gives p10.png.
      const std::string name = (i < 9 ? "/p0" : "/p") + std::to_string(i + 1) + ".png";
      int32_t w = 0, h = 0;
      const Rgb got = ReadPng(folder + name, w, h);
      ASSERT_EQ(w, Scene::Width);
      const int source = c.sources[i];
      // Where marks are drawn, picture i lies at its source frame's time.
      const Rgb expected = WithMarks(player[source], source, c.arrow, c.rings);
      // Compared inside EXPECT_TRUE because EXPECT_EQ would print both byte vectors on failure.
      // Vector equality also checks the size, so a wrong height fails too.
      EXPECT_TRUE(got == expected) << "picture " << i << " differs from frame " << source;
    }
  }
}

TEST(ExportPictures, ScaleKeepsTheAspect) {
  TempDir dir;
  const std::string rec = dir / "SCR.exe";
  WriteScene(rec, 32);
  // The number is the width in pixels; the height follows from the recording's shape, 160 x 120
  // becoming 80 x 60.
  Shell(Exporter + Bare + "--scale 80 " + Quote(rec) + " " + Quote(dir / "small.mp4"));
  const auto streams = Streams(dir / "small.mp4");
  ASSERT_FALSE(streams.empty());
  EXPECT_EQ(streams[0].at("width"), "80");
  EXPECT_EQ(streams[0].at("height"), "60");
  // Against the player's frame averaged over 2 x 2 pixels.
  const Rgb full = PlayerFrame(dir, rec, 6);
  Rgb half(80 * 60 * 3);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        int sum = 0;
        // Each small pixel covers the 2 x 2 block whose top left corner is (2x, 2y) in the full
        // picture.
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) sum += full[((2 * y + dy) * Scene::Width + 2 * x + dx) * 3 + ch];
        // Adding 2 before dividing by 4 rounds to the nearest value: a sum of 10 gives 3, a sum of
        // 9 gives 2.
        half[(y * 80 + x) * 3 + ch] = static_cast<uint8_t>((sum + 2) / 4);
      }
  const auto pictures = Pictures(dir, dir / "small.mp4", 80, 60);
  ASSERT_EQ(pictures.size(), static_cast<size_t>(Scene::Frames));
  // A plain average needn't match the exporter's scaling filter exactly, and the codec adds its
  // own loss, so the bound is lower than for unscaled video.
  EXPECT_GE(Psnr(pictures[6], half), 30.0);
}

TEST(ExportVideo, FromToCutsPicturesAndSoundAlike) {
  TempDir dir;
  const std::string rec = dir / "SCR.exe", out = dir / "part.mp4";
  WriteScene(rec, 32);
  Shell(Exporter + Bare + "--from 0.3 --to 0.7 " + Quote(rec) + " " + Quote(out));
  EXPECT_NEAR(DurationOf(out), 0.4, 0.1);
  const auto pictures = Pictures(dir, out, Scene::Width, Scene::Height);
  // 0.3 s up to 0.7 s at 100 ms a frame covers frames 3, 4, 5 and 6. Matching the first picture
  // with frame 3 shows that the cut starts in the right place.
  ASSERT_EQ(pictures.size(), 4u);
  EXPECT_GE(Psnr(pictures[0], PlayerFrame(dir, rec, 3)), 35.0);
  const auto sound = Sound(dir, out);
  // 0.4 s at 8000 Hz is 3200 samples, with 240 either way, or 30 ms. Uncut sound would give about
  // 8000.
  EXPECT_NEAR(static_cast<double>(sound.size()), 3200.0, 8000 * 0.03);
}

TEST(ExportVideo, UnfinishedAndCutRecordingsGoUpToTheirLastWholeFrame) {
  struct Case {
    const char* name;
    int cutBytes;  // taken off the end
    bool finished;
    size_t pictures;
  };
  // Losing 3 bytes breaks the last record, so nine of the ten frames remain, whether or not the
  // recording was finished.
  const Case cases[] = {
      {"unfinished, paced by its sound", 0, false, 10},
      {"cut inside the last record", 3, true, 9},
      {"unfinished and cut", 3, false, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto rec = Scene::Build(32, true, testing::ReadFile(Player));
    Bytes file = c.finished ? rec.Finished(Scene::Frames * Scene::FrameMs) : rec.Unfinished();
    file.resize(file.size() - static_cast<size_t>(c.cutBytes));
    testing::WriteFile(dir / "SCR.exe", file);
    Shell(Exporter + Bare + Quote(dir / "SCR.exe") + " " + Quote(dir / "out.mp4"));
    const auto pictures = Pictures(dir, dir / "out.mp4", Scene::Width, Scene::Height);
    ASSERT_EQ(pictures.size(), c.pictures);
    // The last picture must be the last whole frame: ten pictures end at frame 9, nine at frame 8.
    // The player reads the same cut file, so both programs must agree on it.
    EXPECT_GE(Psnr(pictures.back(), PlayerFrame(dir, dir / "SCR.exe", static_cast<int>(c.pictures) - 1)), 35.0);
  }
}

// Files in `folder` other than those named: staging files left behind.
std::vector<std::string> Strays(const std::string& folder, const std::vector<std::string>& expected) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    // Names expected but absent aren't reported, so the caller checks separately that its outputs
    // exist.
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) out.push_back(name);
  }
  return out;
}

// A pointer anywhere a file may put it, clicks there too, in every format and scaled down and up.
TEST(ExportPictures, PointersFarOffTheScreenAreClipped) {
  TempDir dir;
  // Positions at or within a few pixels of the int32 limits, where adding a mark's size or scaling
  // in 32 bits would overflow. The second and third are far off on one axis and within the
  // picture's range on the other.
  const int32_t far[][2] = {
      {INT32_MAX - 15, INT32_MAX - 15}, {INT32_MAX, 20}, {20, INT32_MAX - 3}, {INT32_MIN, INT32_MIN}};
  RecordingBuilder rec(Scene::Width, Scene::Height, 32, false);
  rec.stub = testing::ReadFile(Player);
  for (int32_t f = 0; f < Scene::Frames; ++f) {
    const auto& p = far[f % 4];
    // The position repeats every four frames and odd frames carry the click, so clicks land at the
    // second and fourth positions.
    rec.AddFrame(Scene::Packet(rec, f), p[0], p[1], f % 2 ? 1 : 0);
  }
  testing::WriteFile(dir / "SCR.exe", rec.Finished(Scene::Frames * Scene::FrameMs));
  const std::string outputs[] = {"a.mp4", "a.gif", "a%d.png"};
  // No scaling, half the width and three times the width, so the marks' positions are both shrunk
  // and enlarged.
  for (const char* scale : {"", " --scale 80", " --scale 480"})
    for (const std::string& out : outputs) {
      SCOPED_TRACE(out + scale);
      const std::string folder = dir / "out";
      // Made and removed for each combination, since the same output names come round again for
      // every scale and would be refused as existing.
      std::filesystem::create_directory(folder);
      Shell(Exporter + scale + " " + Quote(dir / "SCR.exe") + " " + Quote(folder + "/" + out));
      const std::vector<std::string> written =
          out == "a%d.png" ? std::vector<std::string>{"a1.png", "a2.png", "a3.png", "a4.png", "a5.png",
                                                      "a6.png", "a7.png", "a8.png", "a9.png", "a10.png"}
                           : std::vector<std::string>{out};
      EXPECT_EQ(Strays(folder, written), std::vector<std::string>{});
      for (const std::string& w : written) EXPECT_TRUE(std::filesystem::exists(folder + "/" + w)) << w;
      std::filesystem::remove_all(folder);
    }
}

TEST(ExportErrors, OneLineStatusOneAndNothingLeftBehind) {
  TempDir dir;
  const std::string good = dir / "SCR.exe";
  WriteScene(good, 32);
  auto damaged = Scene::Build(32, false, testing::ReadFile(Player));
  // 0x78 0x9C is a valid zlib header, so the fault lies in the data behind it. Ten good frames
  // come first, so the exporter can be well into its work before it fails, which is when a partial
  // file might be left.
  damaged.AddRaw(Bytes{0x78, 0x9C, 1, 2, 3, 4, 5, 6, 7, 8});
  testing::WriteFile(dir / "damaged.exe", damaged.Finished());
  testing::WriteFile(dir / "junk.exe", Bytes(5000, 'x'));
  std::filesystem::create_directory(dir / "out");
  std::filesystem::create_directory(dir / "folder.mp4");
  struct Case {
    std::string recording, output, message;
  };
  const Case cases[] = {
      {dir / "junk.exe", dir / "out/a.mp4", "neither ELF nor PE"},
      {dir / "damaged.exe", dir / "out/a.mp4", "not a valid zlib stream"},
      {dir / "damaged.exe", dir / "out/a.gif", "not a valid zlib stream"},
      {dir / "missing.exe", dir / "out/a.mp4", "missing.exe"},
      {good, dir / "out/a.avi", "must end in .mp4, .webm, .gif, .png or .html"},
      {good, dir / "out/a.png", "needs one %d"},
      {good, dir / "no-such-folder/a.mp4", "cannot write"},
      {good, dir / "folder.mp4", "is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output + " from " + c.recording);
    const auto r = RunCommand(Exporter + " " + Quote(c.recording) + " " + Quote(c.output));
    EXPECT_EQ(r.status, 1) << r.output;
    // The last line says why; progress lines may stand before it.
    std::string last = r.output.substr(0, r.output.size() - 1);
    // Keeps what follows the last newline; the output's final one was cut off above. With no
    // newline left, the whole text is the last line.
    last = last.substr(last.rfind('\n') == std::string::npos ? 0 : last.rfind('\n') + 1);
    // rfind with position 0 can match only at the start, which makes this a test for the prefix.
    EXPECT_EQ(last.rfind("quorvane-export: ", 0), 0u) << r.output;
    EXPECT_NE(last.find(c.message), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out")) << "something was left in the output's folder";
  }
  EXPECT_EQ(RunCommand(Exporter + " --bogus " + Quote(good) + " " + Quote(dir / "x.mp4")).status, 1);
  EXPECT_EQ(RunCommand(Exporter + " --help").status, 0);
}

// The output is never the recording, by whatever name either is given; nor is a link at the
// output's name written through.
TEST(ExportErrors, TheRecordingItselfIsNeverTheOutput) {
  TempDir dir;
  // The recording is named .gif so that it passes as an output name; otherwise the exporter could
  // refuse it for its ending and the identity check wouldn't be reached.
  const std::string folder = dir.Path().string(), rec = folder + "/SCR.gif";
  WriteScene(rec, 8, false);
  const Bytes file = testing::ReadFile(rec);
  std::filesystem::create_directory(folder + "/sub");
  // A hard link is the same file under an unrelated name, so comparing resolved paths wouldn't
  // find it.
  std::filesystem::create_hard_link(rec, folder + "/hard.gif");
  // --force rules out the refusal for an existing output, leaving the one under test. Running from
  // sub makes the relative names differ in text from the full path.
  const std::string in = "cd " + Quote(folder + "/sub") + " && " + Exporter + " --force ";
  const std::string commands[] = {
      Exporter + " --force " + Quote(rec) + " " + Quote(rec),
      "cd " + Quote(folder) + " && " + Exporter + " --force SCR.gif ./SCR.gif",
      in + "../SCR.gif ../sub/../SCR.gif",
      in + "../SCR.gif " + Quote(rec),
      in + Quote(rec) + " ../hard.gif",
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const auto r = RunCommand(command);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("is the recording itself"), std::string::npos) << r.output;
    EXPECT_EQ(testing::ReadFile(rec), file);
  }
  EXPECT_EQ(Strays(folder, {"SCR.gif", "hard.gif", "sub"}), std::vector<std::string>{});
  // A link at the output's name is replaced, its target kept.
  testing::WriteFile(folder + "/victim.gif", Bytes{'o', 'l', 'd'});
  std::filesystem::create_symlink("victim.gif", folder + "/link.gif");
  // This link's target doesn't exist. Writing through it would create sub/new.gif, which is
  // checked for below.
  std::filesystem::create_symlink("sub/new.gif", folder + "/dangling.gif");
  Shell(Exporter + " --force " + Quote(rec) + " " + Quote(folder + "/link.gif"));
  Shell(Exporter + " --force " + Quote(rec) + " " + Quote(folder + "/dangling.gif"));
  EXPECT_EQ(testing::ReadFile(folder + "/victim.gif"), (Bytes{'o', 'l', 'd'}));
  EXPECT_FALSE(std::filesystem::exists(folder + "/sub/new.gif"));
  // symlink_status looks at the name itself without following a link, so a regular file here means
  // the link was replaced.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder + "/link.gif")));
  EXPECT_EQ(Streams(folder + "/dangling.gif").at(0).at("codec_name"), "gif");
}

// Sizes the encoders or the memory cannot take are told before anything is decoded, with the
// limit named, not as an allocation failure or the encoder's "Invalid argument".
TEST(ExportErrors, SizesBeyondTheLimitsAreToldFirst) {
  TempDir dir;
  struct Case {
    int32_t width, height;
    std::string options, output, message;
  };
  // H.264 counts 16 x 16 blocks: 16384 x 8800 is 1024 * 550 = 563200, above 139264. For VP9 each
  // side is just within its limit, but 16384 * 16384 = 268435456 pixels is too many. Scaling the 1
  // pixel wide recording to 16384 multiplies its height by the same factor.
  const Case cases[] = {
      {1, 16384, "--scale 16384", "a.gif", "a picture may be at most 16384 pixels a side"},
      {16384, 16384, "", "a.mp4", "H.264 (MP4) takes at most 139264 blocks"},
      {16384, 8800, "", "a.mp4", "a 16384x8800 picture is larger"},
      {16384, 16384, "", "a.webm", "VP9 (WebM) takes at most 16384 pixels a side and 35651584 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.options + " " + c.output);
    RecordingBuilder rec(c.width, c.height, 8, false);
    rec.stub = testing::PeStub();
    // Two frames with empty packets keep the file tiny although its header names a huge picture.
    rec.AddFrame({});
    rec.AddFrame({});
    testing::WriteFile(dir / "big.exe", rec.Finished());
    // From the second case on the folder already exists; create_directory then returns false
    // without throwing.
    std::filesystem::create_directory(dir / "out");
    const auto r = RunCommand(Exporter + " " + c.options + " " + Quote(dir / "big.exe") + " " +
                              Quote(dir.Path().string() + "/out/" + c.output));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
  }
}

TEST(ExportErrors, AnExistingOutputIsReplacedOnlyWithForce) {
  TempDir dir;
  const std::string rec = dir / "SCR.exe", out = dir / "out.gif";
  WriteScene(rec, 8);
  testing::WriteFile(out, Bytes{'o', 'l', 'd'});
  // Without --force the run must fail, name the option that would allow it and leave the old bytes
  // as they were.
  const auto refused = RunCommand(Exporter + " " + Quote(rec) + " " + Quote(out));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("--force"), std::string::npos) << refused.output;
  EXPECT_EQ(testing::ReadFile(out), (Bytes{'o', 'l', 'd'}));
  Shell(Exporter + " --force " + Quote(rec) + " " + Quote(out));
  EXPECT_EQ(Streams(out).at(0).at("codec_name"), "gif");
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) entries += e.is_regular_file() ? 1 : 0;
  // The two files are the recording and the finished GIF.
  EXPECT_EQ(entries, 2u) << "a staging file was left beside the output";
}

}  // namespace
}  // namespace quorvane
