// The web player in a real browser (Debian's headless Chromium, one session for the whole
// program): the exported page and the <quorvane-player> element against the desktop player's
// --png with the pointer marks as the player lays them, the sound, cut, unfinished and damaged
// recordings, #frame=N, and no request outside the page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "format/RecordingReader.h"
#include "player/AudioTimeline.h"
#include "player/PlaybackSchedule.h"
#include "player/PlayerProcess.h"
#include "player/PngFile.h"
#include "player/PointerOverlay.h"

namespace fs = std::filesystem;
using namespace quorvane;
using quorvane::testing::Quote;
using quorvane::testing::RunCommand;

namespace {

const fs::path Samples = QUORVANE_SAMPLES;

// A file that cannot be opened reads as an empty string, not an error; the callers notice it by a
// wrong size or a missing result.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Overwrites four bytes in place, lowest byte first, so `bytes` must already reach offset + 4. The
// value -5 becomes FB FF FF FF.
void PutInt32(std::string& bytes, int64_t offset, int32_t v) {
  for (int i = 0; i < 4; ++i)
    bytes[static_cast<size_t>(offset + i)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

// The picture the desktop player shows at frame n, paused there: its --png with the arrow and
// rings laid over as PointerOverlay places them at 1:1.
std::vector<uint32_t> DesktopPicture(const fs::path& recording, size_t n, const fs::path& scratch, int32_t& w,
                                     int32_t& h) {
  // Named by recording and frame, so the page and the element showing the same recording write the
  // same PNG again, with the same content.
  const fs::path png = scratch / ("expected-" + recording.stem().string() + "-" + std::to_string(n) + ".png");
  const auto run =
      RunCommand(Quote(QUORVANE_PLAYER) + " --png " + std::to_string(n) + " " + Quote(recording) + " " + Quote(png));
  if (run.status != 0) ADD_FAILURE() << run.output;
  std::vector<uint32_t> pixels = quorvane::testing::ReadPng(png, w, h);
  const RecordingReader reader = RecordingReader::Open(recording);
  const AudioTimeline audio = AudioTimeline::FromRecording(reader);
  const RecordingHeader& head = reader.Header();
  // The marks depend on time, so the schedule needs the sound's length besides the header's frame
  // count and duration.
  const PlaybackSchedule schedule = PlaybackSchedule::For(reader.Frames().size(), reader.Finished(), head.FrameCount,
                                                          head.DurationMs, audio.DurationMs());
  PointerOverlay overlay;
  // The overlay is told of the frames from 0 to n in order: a click before frame n may still have
  // its ring showing at n's time.
  for (size_t i = 0; i <= n; ++i) overlay.FrameShown(reader.Frames()[i], schedule.FrameTimeMs(i));
  for (const PointerOverlay::Mark& m : overlay.MarksAt(schedule.FrameTimeMs(n), &reader.Frames()[n]))
    PointerOverlay::Paint(m, 1.0, pixels.data(), w, h, w);
  return pixels;
}

// One page for the browser session to open. `name` prefixes its files in the scratch directory and
// is its key in the results, so it must be unique and hold no space; `player` is "page", "element"
// or "file".
struct PageJob {
  std::string name, url, player;
  std::vector<size_t> frames;
  std::string sound;  // "[fromMs, ms]" or empty
  bool controls = false;
};

class WebPlayer : public ::testing::Test {
 public:
  // Does the browser work once for the whole suite: makes the recordings, exports the pages,
  // writes job.json, runs the session and parses results.txt. The tests then only compare what it
  // left behind, so a test that needs another frame or page must have it added here.
  static void SetUpTestSuite() {
    // QUORVANE_WEB_BROWSER and QUORVANE_WEB_PRODUCT=firefox run the same pages in Firefox.
    const char* browserSet = std::getenv("QUORVANE_WEB_BROWSER");
    const char* productSet = std::getenv("QUORVANE_WEB_PRODUCT");
    browser_ = browserSet ? browserSet : QUORVANE_BROWSER;
    product_ = productSet ? productSet : "chrome";
    // Both early returns come before dir_ is set, so a skipped suite leaves no scratch directory
    // to remove.
    if (!fs::exists(browser_)) {
      skip_ = "no browser at " + browser_;
      return;
    }
    if (!fs::exists(fs::path(QUORVANE_WEB_TEST_DIR) / "node_modules" / "puppeteer-core")) {
      skip_ = "puppeteer-core is not installed (the test web_npm_ci runs npm ci)";
      return;
    }
    // The process id keeps runs side by side apart; copy_file in MakeRecordings throws if its
    // target already exists.
    dir_ = fs::temp_directory_path() / ("quorvane-web-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    MakeRecordings();
    std::vector<PageJob> pages;
    // The fragment goes into the name but not into the file name: "#frame=7" on depth32.exe gives
    // the page "page-depth32#frame=7" over the same depth32.html as "page-depth32", with its own
    // results.
    auto exported = [&](const std::string& rec, std::vector<size_t> frames, std::string fragment = "",
                        std::string sound = "") {
      const fs::path html = dir_ / (fs::path(rec).stem().string() + ".html");
      // --force is needed because depth32.exe is exported twice to one path. The exporter's output
      // is kept by recording, so the later run's text replaces the earlier.
      const auto run = RunCommand(Quote(QUORVANE_EXPORT) + " --force " + Quote(dir_ / rec) + " " + Quote(html));
      exportOutput_[rec] = run.output;
      if (run.status != 0) ADD_FAILURE() << run.output;
      pages.push_back({"page-" + fs::path(rec).stem().string() + fragment, "file://" + html.string() + fragment, "page",
                       std::move(frames), std::move(sound)});
    };
    // The kind is part of the name, so depth8-tone.exe can be shown both through `src`
    // ("element-depth8-tone") and through `data-file` ("file-depth8-tone") without one overwriting
    // the other's page or results.
    auto element = [&](const std::string& rec, std::vector<size_t> frames, const std::string& kind = "element") {
      const std::string name = kind + "-" + fs::path(rec).stem().string();
      // Scaled by the page to 300 pixels: the canvas still holds the picture at 1:1.
      WriteFile(dir_ / (name + ".html"),
                "<!DOCTYPE html><html><body><script src=\"quorvane-player.js\"></script>\n"
                "<quorvane-player style=\"width:300px\" " +
                    std::string(kind == "file" ? "data-file" : "src") + "=\"" + rec +
                    "\"></quorvane-player></body></html>\n");
      // The keys are the names as the page uses them in its relative addresses, the values where
      // they lie on the disk; the job hands the session this table.
      files_[name + ".html"] = dir_ / (name + ".html");
      files_[rec] = dir_ / rec;
      pages.push_back({name, "http://quorvane.test/" + name + ".html", kind, std::move(frames), ""});
    };
    files_["quorvane-player.js"] = QUORVANE_WEB_PLAYER;
    // The samples have 18 frames, so this covers the first, the last (17) and some between. The
    // comparisons can ask only for frames listed here, as the session leaves a picture for no
    // others.
    const std::vector<size_t> someFrames{0, 1, 5, 9, 12, 17};
    exported("depth8-tone.exe", someFrames, "", "[200, 2800]");
    for (const char* rec : {"depth32.exe", "depth16.exe", "depth4.exe"}) exported(rec, someFrames);
    for (const char* rec : {"depth32.exe", "depth8-tone.exe", "linux-head.exe"}) element(rec, someFrames);
    element("no-stub.bin", {0, 17});
    // Takes the address of the first page pushed, so the depth8-tone export above must stay first
    // or this run gets another recording.
    pages.push_back({"controls", pages.front().url, "page", {}, "", true});
    // No frames are asked for, since this file cannot be opened as a recording; only its error
    // texts are looked at.
    element("garbage.bin", {});
    element("depth8-tone.exe", {3}, "file");
    exported("cut.exe", {0, 16});
    exported("unfinished.exe", {0, 17});
    exported("damaged-head.exe", {0, 9});
    exported("damaged-packet.exe", {0, 17});
    exported("depth32.exe", {}, "#frame=7");

    // The JSON is joined by hand with no escaping, so names, paths and addresses must hold no
    // quotes or backslashes.
    std::string job = "{\"browser\": \"" + browser_ + "\", \"product\": \"" + product_ + "\", \"out\": \"" +
                      dir_.string() + "\", \"files\": {";
    bool first = true;
    for (const auto& [name, path] : files_) {
      job += std::string(first ? "" : ", ") + "\"" + name + "\": \"" + path.string() + "\"";
      first = false;
    }
    job += "}, \"pages\": [";
    for (size_t i = 0; i < pages.size(); ++i) {
      const PageJob& p = pages[i];
      job += std::string(i ? ", " : "") + "{\"name\": \"" + p.name + "\", \"url\": \"" + p.url + "\", \"player\": \"" +
             p.player + "\", \"frames\": [";
      for (size_t k = 0; k < p.frames.size(); ++k) job += (k ? ", " : "") + std::to_string(p.frames[k]);
      // `sound` goes in as it stands, so "[200, 2800]" becomes a JSON array; an empty one leaves
      // the key out altogether.
      job +=
          "]" + (p.sound.empty() ? "" : ", \"sound\": " + p.sound) + (p.controls ? ", \"controls\": true" : "") + "}";
    }
    job += "]}";
    WriteFile(dir_ / "job.json", job);
    // The script is named relative to its own directory, hence the cd.
    const auto run =
        RunCommand("cd " + Quote(QUORVANE_WEB_TEST_DIR) + " && node browser-session.mjs " + Quote(dir_ / "job.json"));
    sessionOutput_ = run.output;
    // A failed session does not end the set-up: whatever results it wrote are still read, and the
    // tests report the rest as missing.
    if (run.status != 0) ADD_FAILURE() << "the browser session failed:\n" << run.output;
    std::istringstream lines(ReadFile(dir_ / "results.txt"));
    for (std::string line; std::getline(lines, line);) {
      // A line is page, key and value, parted by the first two spaces, so the value may hold
      // spaces itself. In "page-cut shownProblem some words" a is 8 and b is 21, which leaves
      // "some words".
      const size_t a = line.find(' '), b = line.find(' ', a + 1);
      if (a == std::string::npos) continue;
      // A "-" in place of the page name marks a request the session blocked; the rest of the line
      // is kept whole.
      if (line.compare(0, a, "-") == 0) {
        blocked_.push_back(line.substr(a + 1));
        continue;
      }
      // Without a second space b is npos; the length b - a - 1 is then still huge, substr stops at
      // the line's end, and the value is empty.
      results_[line.substr(0, a)][line.substr(a + 1, b - a - 1)] = b == std::string::npos ? "" : line.substr(b + 1);
    }
  }

  static void TearDownTestSuite() {
    if (!dir_.empty() && !::testing::Test::HasFailure()) fs::remove_all(dir_);
  }

  void SetUp() override {
    // Skipping in SetUp keeps the test's body from running, so a machine without the browser shows
    // the reason and no failures.
    if (!skip_.empty()) GTEST_SKIP() << skip_;
  }

 protected:
  // The recordings the pages show: the samples, one with the Linux player at its head and two
  // damaged copies.
  static void MakeRecordings() {
    for (const char* rec :
         {"depth32.exe", "depth8-tone.exe", "depth16.exe", "depth4.exe", "cut.exe", "unfinished.exe", "no-stub.bin"})
      fs::copy_file(Samples / rec, dir_ / rec);
    WriteFile(dir_ / "garbage.bin", std::string(100, 'x'));
    // The depth32 recording behind another head: its pictures must equal those of depth32.exe,
    // which the tests compare it with.
    const auto restub = RunCommand(Quote(QUORVANE_PLAYER) + " --restub " + Quote(QUORVANE_PLAYER) + " " +
                                   Quote(Samples / "depth32.exe") + " " + Quote(dir_ / "linux-head.exe"));
    if (restub.status != 0) ADD_FAILURE() << restub.output;
    const RecordingReader reader = RecordingReader::Open(Samples / "depth32.exe");
    // Index 10 counts from zero, so ten whole frames (0 to 9) lie before the damage in both
    // copies. The expected frame count of 10 and the last picture at 9 follow from this.
    const RecordingFrame& tenth = reader.Frames()[10];
    std::string bytes = ReadFile(Samples / "depth32.exe");
    std::string head = bytes;
    PutInt32(head, tenth.Offset, -5);  // a PacketSize no writer makes
    WriteFile(dir_ / "damaged-head.exe", head);
    std::string packet = bytes;
    // Only the packet's content changes. Its size and its first two bytes stay, so the frames
    // after it keep their places and the damage shows when the packet is unpacked, not when the
    // recording is opened.
    for (int64_t i = 2; i < tenth.PacketSize; ++i) packet[static_cast<size_t>(tenth.PacketOffset() + i)] ^= 0x5A;
    WriteFile(dir_ / "damaged-packet.exe", packet);
  }

  // A missing page or key comes back as text in parentheses, so a test that expects an empty error
  // fails if the session never reported one.
  static std::string Result(const std::string& page, const std::string& key) {
    const auto p = results_.find(page);
    if (p == results_.end()) return "(no page " + page + ")";
    const auto k = p->second.find(key);
    return k == p->second.end() ? "(no " + key + ")" : k->second;
  }

  // Compares the canvas the browser had at frame n with the desktop player's picture.
  static void ExpectSamePicture(const std::string& page, const fs::path& recording, size_t n) {
    SCOPED_TRACE(page + " frame " + std::to_string(n));
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> expected = DesktopPicture(recording, n, dir_, w, h);
    const std::string rgba = ReadFile(dir_ / (page + "-" + std::to_string(n) + ".rgba"));
    // Also catches a picture that was never written, which reads as size 0, and keeps the loop
    // below within `rgba`.
    ASSERT_EQ(rgba.size(), expected.size() * 4) << "canvas of another size";
    size_t differing = 0, firstAt = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      const auto* p = reinterpret_cast<const uint8_t*>(rgba.data() + 4 * i);
      // The canvas gives bytes in the order R, G, B, A: 12 34 56 FF becomes 0x123456, the layout
      // of the desktop picture. Alpha is checked apart and must be opaque.
      const uint32_t got = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      if (got != expected[i] || p[3] != 255) {
        if (!differing) firstAt = i;
        ++differing;
      }
    }
    // Position from index: in a picture 45 wide, firstAt 100 is x 10, y 2.
    EXPECT_EQ(differing, 0u) << "first at x " << firstAt % static_cast<size_t>(w) << ", y "
                             << firstAt / static_cast<size_t>(w);
    // Equal pixels alone could come from a neighbouring frame without change, so the player must
    // also name frame n as shown and be paused.
    EXPECT_EQ(Result(page, "frame." + std::to_string(n) + ".shown"), std::to_string(n));
    EXPECT_EQ(Result(page, "frame." + std::to_string(n) + ".paused"), "true");
  }

  // Shared by the tests and filled by SetUpTestSuite before the first of them; gtest makes a new
  // WebPlayer for each test, so plain members would not last.
  static inline std::string skip_, browser_, product_;
  static inline fs::path dir_;
  static inline std::map<std::string, fs::path> files_;
  static inline std::map<std::string, std::string> exportOutput_;
  static inline std::map<std::string, std::map<std::string, std::string>> results_;
  static inline std::vector<std::string> blocked_;
  static inline std::string sessionOutput_;
};

TEST_F(WebPlayer, CanvasEqualsTheDesktopPlayerAtEveryDepthThroughPageAndElement) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"page-depth32", "depth32.exe"},      {"page-depth8-tone", "depth8-tone.exe"},
      {"page-depth16", "depth16.exe"},      {"page-depth4", "depth4.exe"},
      {"element-depth32", "depth32.exe"},   {"element-depth8-tone", "depth8-tone.exe"},
      {"element-linux-head", "depth32.exe"}};
  for (const auto& [page, rec] : cases) {
    EXPECT_EQ(Result(page, "error"), "") << page;
    EXPECT_EQ(Result(page, "frameCount"), "18") << page;
    EXPECT_EQ(Result(page, "width") + "x" + Result(page, "height"), "45x30") << page;
    for (size_t n : {0, 1, 5, 9, 12, 17}) ExpectSamePicture(page, dir_ / rec, n);
  }
  // The element is shown 300 pixels wide; its canvas holds the picture at 1:1 all the same.
  EXPECT_EQ(Result("element-depth32", "cssWidth"), "300");
}

TEST_F(WebPlayer, ReadsARecordingWithoutHeadAndAFileGivenToIt) {
  // This recording has no head at all, yet must match depth32.exe, picture included.
  EXPECT_EQ(Result("element-no-stub", "frameCount"), "18");
  ExpectSamePicture("element-no-stub", dir_ / "depth32.exe", 17);
  EXPECT_EQ(Result("file-depth8-tone", "frameCount"), "18");
  ExpectSamePicture("file-depth8-tone", dir_ / "depth8-tone.exe", 3);
}

TEST_F(WebPlayer, PlaysA440HzToneAt440Hz) {
  // Raw 16-bit samples, 48000 a second. The 2800 ms asked for come to 134400 of them; one second
  // is enough for the measurement.
  const std::string s16 = ReadFile(dir_ / "page-depth8-tone.s16");
  const size_t n = s16.size() / 2;
  ASSERT_GT(n, 48000u) << "less than a second of sound";
  std::vector<int16_t> samples(n);
  std::memcpy(samples.data(), s16.data(), n * 2);
  // Rising zero crossings over the middle, away from the decoder's start.
  size_t rising = 0, firstAt = 0, lastAt = 0;
  int32_t peak = 0;
  // Leaves out 4800 samples, 100 ms, at either end. The check for more than 48000 samples above
  // keeps n - 4800 from wrapping round.
  for (size_t i = 4800; i + 1 < n - 4800; ++i) {
    peak = std::max<int32_t>(peak, std::abs(samples[i]));
    if (samples[i] < 0 && samples[i + 1] >= 0) {
      if (!rising) firstAt = i;
      lastAt = i;
      ++rising;
    }
  }
  ASSERT_GT(rising, 10u);
  // The crossings bound one period fewer than their number: 101 of them over 10909 samples give
  // 100 * 48000 / 10909, about 440 Hz. More than ten crossings also means the divisor is not zero.
  const double hz = static_cast<double>(rising - 1) * 48000.0 / static_cast<double>(lastAt - firstAt);
  EXPECT_NEAR(hz, 440.0, 5.0);
  EXPECT_GT(peak, 1000) << "the tone is all but silent";
}

// The two differ in what the viewer is told: the cut file lost its frame 17 and must show a
// problem, while the unfinished one has its 18 frames and must show none.
TEST_F(WebPlayer, CutAndUnfinishedRecordingsPlayToTheirLastWholeFrame) {
  EXPECT_EQ(Result("page-cut", "frameCount"), "17");
  EXPECT_NE(Result("page-cut", "shownProblem"), "") << "the cut is told";
  ExpectSamePicture("page-cut", dir_ / "cut.exe", 16);
  EXPECT_EQ(Result("page-unfinished", "frameCount"), "18");
  EXPECT_EQ(Result("page-unfinished", "shownProblem"), "");
  ExpectSamePicture("page-unfinished", dir_ / "unfinished.exe", 17);
}

TEST_F(WebPlayer, DamagedRecordingsShowTheReadersReason) {
  // The page holds the recording without its stub, so its offsets count from the header.
  const std::string damaged = ReadFile(dir_ / "damaged-head.exe");
  const int64_t stub = RecordingReader::Open(dir_ / "damaged-head.exe").StubLength();
  WriteFile(dir_ / "damaged-head.bin", damaged.substr(static_cast<size_t>(stub)));
  // The 0 is the stub's length: the header is at the file's start, as in the page, so the offsets
  // in the two notes agree word for word.
  const RecordingReader head = RecordingReader::Open(dir_ / "damaged-head.bin", 0);
  ASSERT_TRUE(head.Damaged());
  EXPECT_EQ(Result("page-damaged-head", "frameCount"), "10");
  EXPECT_EQ(Result("page-damaged-head", "shownProblem"), head.Note());
  ExpectSamePicture("page-damaged-head", dir_ / "damaged-head.exe", 9);

  // A packet that does not inflate: playing stops at the frame before, with the reader's reason.
  const RecordingReader packet = RecordingReader::Open(dir_ / "damaged-packet.exe");
  std::string why;
  // If nothing is thrown, `why` stays empty and the assertion below stops the test before it
  // compares against an empty reason.
  try {
    packet.CheckFrame(10);
  } catch (const std::exception& e) {
    why = e.what();
  }
  ASSERT_NE(why, "");
  // The key holds the frame asked for, the value the one reached: going to 17 has to pass through
  // frame 10, so the picture stays at 9.
  EXPECT_EQ(Result("page-damaged-packet", "frame.17.shown"), "9");
  EXPECT_EQ(Result("page-damaged-packet", "frame.17.problem"), "frame 10: " + why);
}

TEST_F(WebPlayer, ARecordingItCannotReadIsRefusedWithTheReadersReason) {
  std::string why;
  try {
    RecordingReader::Open(dir_ / "garbage.bin", 0);
  } catch (const std::exception& e) {
    why = e.what();
  }
  ASSERT_NE(why, "");
  EXPECT_EQ(Result("element-garbage", "error"), why);
  // The element's error is the reader's bare reason; the text shown to the viewer puts a sentence
  // before it.
  EXPECT_EQ(Result("element-garbage", "shownProblem"), "Cannot play this recording: " + why);
  EXPECT_EQ(Result("element-garbage", "frameCount"), "0");
}

TEST_F(WebPlayer, ListsTheClicksAndMarksThemOnTheSeekBar) {
  const RecordingReader reader = RecordingReader::Open(dir_ / "depth32.exe");
  const auto clicks = std::count_if(reader.Frames().begin(), reader.Frames().end(),
                                    [](const RecordingFrame& f) { return f.ClickCode != 0; });
  // Without a click in the sample, 0 buttons and 0 ticks would match and prove nothing.
  ASSERT_GT(clicks, 0);
  EXPECT_EQ(Result("page-depth32", "clickButtons"), std::to_string(clicks));
  EXPECT_EQ(Result("page-depth32", "clickTicks"), std::to_string(clicks));
  EXPECT_EQ(Result("page-depth32", "seekMax"), "17");
}

TEST_F(WebPlayer, PlaysPausesAndTakesTheKeys) {
  EXPECT_EQ(Result("controls", "error"), "");
  EXPECT_EQ(Result("controls", "playMoved"), "true");
  EXPECT_EQ(Result("controls", "pauseHeld"), "true");
  // These frame numbers result from the keys the browser session presses, so they change together
  // with browser-session.mjs.
  EXPECT_EQ(Result("controls", "afterPeriod"), "6");
  EXPECT_EQ(Result("controls", "afterComma"), "4");
  EXPECT_EQ(Result("controls", "spacePlays"), "true");
  EXPECT_EQ(Result("controls", "spacePauses"), "true");
  EXPECT_EQ(Result("controls", "afterHome"), "0");
}

TEST_F(WebPlayer, FragmentOpensThePagePausedAtThatFrame) {
  EXPECT_EQ(Result("page-depth32#frame=7", "currentFrame"), "7");
  EXPECT_EQ(Result("page-depth32#frame=7", "paused"), "true");
}

TEST_F(WebPlayer, RanInTheBrowserAskedFor) {
  // Any product other than "firefox" is expected to name itself Chrome.
  EXPECT_NE(Result("page-depth32", "userAgent").find(product_ == "firefox" ? "Firefox/" : "Chrome/"), std::string::npos)
      << Result("page-depth32", "userAgent");
}

TEST_F(WebPlayer, PagesAskForNothingOutsideThemselves) {
  // Reports each blocked address as a failure of its own, so one run names them all.
  for (const std::string& b : blocked_) ADD_FAILURE() << b;
  EXPECT_TRUE(blocked_.empty()) << sessionOutput_;
}

TEST_F(WebPlayer, PageIsAtMostTheRecordingInBase64PlusThePlayer) {
  for (const char* rec : {"depth32.exe", "depth8-tone.exe"}) {
    const RecordingReader reader = RecordingReader::Open(dir_ / rec);
    // The page carries the recording without its stub, so the stub is taken off the size too.
    const double recording = static_cast<double>(reader.FileSize() - reader.StubLength());
    const auto page = static_cast<double>(fs::file_size(dir_ / (fs::path(rec).stem().string() + ".html")));
    // Base64 turns 3 bytes into 4, a factor of 1.333; 1.37 leaves a little room, and 500 KiB is
    // for the player. A recording of 100000 bytes may give a page of 649000.
    EXPECT_LE(page, recording * 1.37 + 500 * 1024) << rec << ": " << exportOutput_[rec];
  }
}

}  // namespace
