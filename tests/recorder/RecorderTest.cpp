#include "recorder/Recorder.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <zlib.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "audio/GsmCaptureDevice.h"
#include "format/FrameRecord.h"
#include "format/PlayerStubCheck.h"
#include "format/RecordingHeader.h"
#include "format/RegionBlock.h"
#include "recorder/RecordingError.h"
#include "support/FakePlayerStub.h"
#include "support/FakeScreen.h"
#include "support/FakeTickClock.h"
#include "support/TempDir.h"
#include "util/LocalDateTime.h"
#include "util/ReadoutText.h"
#include "util/Utf8Path.h"

namespace quorvane {
namespace {

using test::FakeScreen;
using test::FakeTickClock;
using test::ReadAll;
using test::TempDir;
using test::WriteAll;

struct Host : RecorderListener {
  void OnStateChanged(RecorderState s) override {
    states.push_back(s);
    timer = s != RecorderState::Idle;
    if (s == RecorderState::Idle) ++stops;
  }
  void OnFrameWritten(int64_t bytes, int32_t ms) override { size = SizeText(bytes), time = DurationText(ms); }
  void OnSoundProblem(const std::string& message) override { soundProblems.push_back(message); }
  void OnScreenProblem(const std::string& message) override {
    stoppedBeforeTold = stops > 0;
    screenProblems.push_back(message);
  }
  void OnRecordedWindowClosed() override {
    stoppedBeforeTold = stops > 0;
    ++windowClosings;
  }
  std::unique_ptr<Microphone> CreateMicrophone() override;
  int windowClosings = 0;
  bool stoppedBeforeTold = false;
  std::vector<std::string> soundProblems;
  std::vector<std::string> screenProblems;
  bool timer = false;  // what a frame timer driven by the states would do
  std::string size, time;
  std::vector<RecorderState> states;
  int stops = 0;
  bool giveSound = true;
  struct FakeSound* sound = nullptr;
};

// A microphone played by the test: Open keeps the two handlers, and the test then calls them
// directly to deliver audio or report a failure. The recorder owns the object, so tests reach it
// through host.sound and only while a recording holds it.
struct FakeSound : Microphone {
  explicit FakeSound(Host& h) : host(h) { host.sound = this; }
  ~FakeSound() override { host.sound = nullptr; }
  std::string Open(AudioHandler audio, ProblemHandler p) override {
    ++opens;
    handler = std::move(audio), problem = std::move(p);
    // The result is the error text, and an empty string means that the microphone opened.
    return failOnOpen ? "cannot connect to the PulseAudio server: Connection refused" : "";
  }
  void Close() override {
    ++closes;
    // Thrown after the call was counted, to show that the recorder still reaches Idle and frees
    // the object.
    if (failClose) throw std::runtime_error("the sound server hung up");
  }
  void Deliver(const std::vector<uint8_t>& bytes) { handler(bytes.data(), bytes.size()); }
  Host& host;
  AudioHandler handler;
  ProblemHandler problem;
  int opens = 0, closes = 0;
  bool failClose = false;
  // Static because the object is created inside Recorder::Start, too late for a test to set a flag
  // on it before Open. It outlives the fixture, so a test that sets it must also set it back.
  static inline bool failOnOpen = false;
};

// Defined down here because FakeSound has to be a complete type. A null result makes the recorder
// go on without sound and write HasSound as 0.
std::unique_ptr<Microphone> Host::CreateMicrophone() {
  if (!giveSound) return nullptr;
  return std::make_unique<FakeSound>(*this);
}

// A click source without a system hook. It holds the recorder's handler between Start and Stop,
// and Press calls that handler at once on the test's own thread.
struct FakeHook : ClickSource {
  bool Start(PressHandler p) override {
    // Counted before the refusal, so refused attempts are included.
    ++installs;
    if (refuse) return false;
    proc = std::move(p);
    return true;
  }
  bool Stop() override {
    // A stuck hook keeps its handler, so later presses still reach the recorder although Stop was
    // called.
    if (!proc || stuck) return false;
    proc = nullptr;
    return true;
  }
  void Press(MouseButton button) {
    if (proc) proc(button);
  }
  PressHandler proc;
  int installs = 0;
  bool refuse = false, stuck = false;
};

// The parts of a recording file, read straight from its bytes.
struct Parsed {
  RecordingHeader header;
  std::vector<uint8_t> dib;
  std::vector<FrameRecord> frames;
  std::vector<std::vector<uint8_t>> audio, packets;
  size_t end = 0;
};

// Walks the file in its written order: stub, recording header, bitmap header, then for each frame
// a record, its audio and its packet. The frames come from the walk and not from the header's
// FrameCount, so a test can compare the two. The sizes in the records are used as they are, so the
// file must be whole up to its last record.
Parsed Parse(const std::vector<uint8_t>& file, size_t stubLength) {
  Parsed p;
  p.header = RecordingHeader::Decode(file.data() + stubLength);
  size_t at = stubLength + RecordingHeader::Size;
  p.dib.assign(file.begin() + at, file.begin() + at + p.header.DibHeaderSize);
  at += p.header.DibHeaderSize;
  // Fewer bytes than one record end the walk. They stay beyond p.end, which is why tests compare
  // p.end with the file size to detect a partial record.
  while (at + FrameRecord::Size <= file.size()) {
    FrameRecord r = FrameRecord::Decode(file.data() + at);
    at += FrameRecord::Size;
    p.frames.push_back(r);
    p.audio.emplace_back(file.begin() + at, file.begin() + at + r.AudioSize);
    at += r.AudioSize;
    p.packets.emplace_back(file.begin() + at, file.begin() + at + r.PacketSize);
    at += r.PacketSize;
  }
  p.end = at;
  return p;
}

// The limit is the largest result expected. uncompress takes n as the room available and sets it
// to the real length; if the room is too small it returns an error and the expectation fails.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& z, size_t limit) {
  std::vector<uint8_t> out(limit);
  uLongf n = limit;
  EXPECT_EQ(uncompress(out.data(), &n, z.data(), z.size()), Z_OK);
  out.resize(n);
  return out;
}

#ifndef _WIN32
// Runs `body` in a child process whose files may grow to `maxBytes` only, as on a full disk;
// the test's own files are spared. Returns the child's exit code, or -1 if it did not exit.
int ExitCodeWithFileSizeLimit(rlim_t maxBytes, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, the write fails with an error instead, as it would on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{maxBytes, maxBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _exit leaves without running the destructors of the fixture that fork copied, so cleanup of
    // the temporary folder and the recorder stays with the parent.
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#else
// Windows has no per-process file size limit to fill the disk with.
int ExitCodeWithFileSizeLimit(int64_t, const std::function<int()>&) { return -2; }
// Has to be a macro: GTEST_SKIP returns from the function it stands in, which must be the test
// body itself.
#define SKIP_WITHOUT_FILE_SIZE_LIMIT() GTEST_SKIP() << "no per-process file size limit on Windows"
#endif
#ifndef SKIP_WITHOUT_FILE_SIZE_LIMIT
#define SKIP_WITHOUT_FILE_SIZE_LIMIT()
#endif

class RecorderTest : public testing::Test {
 public:
  RecorderTest() : screen(64, 48), clock(1000), recorder(screen, clock, host, &hook) {
    stub = test::FakePlayerStub();
    WriteAll(dir / "HeadFile.hdf", stub);
    recorder.Settings().StubPath = dir / "HeadFile.hdf";
    recorder.Settings().BitsPerPixel = 32;
    out = dir / "out.exe";
  }
  void Start() { ASSERT_EQ(recorder.Start(out), Recorder::StartResult::Started); }
  // A tick whose frame is in the file when it returns: the writer's thread has caught up, as it
  // does between the ticks of a real timer, so no tick is skipped.
  void Tick() {
    recorder.Tick();
    recorder.Flush();
  }
  // The file as it is once the writer has caught up.
  Parsed File() {
    recorder.Flush();
    return Parse(ReadAll(out), stub.size());
  }

  TempDir dir;
  FakeScreen screen;
  FakeTickClock clock;
  Host host;
  FakeHook hook;
  Recorder recorder;
  std::vector<uint8_t> stub;
  std::string out;
};

TEST_F(RecorderTest, StartWritesStubHeaderAndBitmapHeader) {
  recorder.Settings().BitsPerPixel = 8;
  // Taken before the start, so that the header's StartTime can be pinned between two readings of
  // the local time.
  const double before = LocalDateTime::Now().ToOleDate();
  Start();
  EXPECT_EQ(recorder.State(), RecorderState::Recording);
  EXPECT_TRUE(host.timer);
  EXPECT_EQ(recorder.HeaderPosition(), int64_t(stub.size()));
  EXPECT_EQ(recorder.OutputPath(), out);

  const auto bytes = ReadAll(out);
  // 37 bytes of recording header, then 1064 of bitmap header: at 8 bits that is 40 bytes plus 256
  // palette entries of 4 bytes.
  ASSERT_EQ(bytes.size(), stub.size() + 37 + 1064);
  EXPECT_TRUE(std::equal(stub.begin(), stub.end(), bytes.begin()));
  const Parsed p = File();
  // An OLE date counts days, so the tolerance of 1e-6 is about 86 ms.
  EXPECT_GE(p.header.StartTime, before - 1e-6);
  EXPECT_LE(p.header.StartTime, LocalDateTime::Now().ToOleDate() + 1e-6);
  EXPECT_EQ(p.header.FrameCount, 0);
  // Until a stop writes the real length, the header of a running recording holds 1024 here.
  EXPECT_EQ(p.header.DurationMs, 1024);
  EXPECT_EQ(p.header.Width, 64);
  EXPECT_EQ(p.header.Height, 48);
  // One byte per pixel at 8 bits gives 64 bytes a row, already a multiple of four, so there is no
  // padding.
  EXPECT_EQ(p.header.Stride, 64);
  EXPECT_EQ(p.header.ImageSize, 64 * 48);
  EXPECT_EQ(p.header.DibHeaderSize, 1064);
  EXPECT_EQ(p.header.HasSound, 0);
  EXPECT_EQ(p.dib, recorder.Capture().DibHeader());  // nothing grabbed yet

#ifndef _WIN32
  struct stat st {};
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IXUSR, 0u) << "a recording is a program";
#endif
}

TEST_F(RecorderTest, AnEmptyTickWritesTheEightByteStream) {
  Start();
  Tick();  // black screen, black reference
  const Parsed p = File();
  ASSERT_EQ(p.frames.size(), 1u);
  EXPECT_EQ(p.frames[0].PacketSize, 8);
  EXPECT_EQ(p.frames[0].AudioSize, 0);
  EXPECT_EQ(p.packets[0], (std::vector<uint8_t>{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
  EXPECT_EQ(p.end, ReadAll(out).size());
}

TEST_F(RecorderTest, ReadoutsCountTheFileAndTheNominalTime) {
  recorder.Settings().FrameIntervalMs = 166;  // 6 frames a second
  Start();
  for (int i = 0; i < 6; ++i) Tick();
  EXPECT_EQ(host.time, "00:00:00");  // 996 ms
  EXPECT_EQ(host.size, SizeText(int64_t(ReadAll(out).size())));
  recorder.Stop();

  recorder.Settings().FrameIntervalMs = 1000;
  Start();
  Tick();
  EXPECT_EQ(host.time, "00:00:01");
}

TEST_F(RecorderTest, RecordedTimeLeavesPausesOutAcrossTheTickWrap) {
  clock.now = 0xFFFFFFFFu - 2000;  // the tick count wraps 2 s into the recording
  Start();
  clock.Advance(5000);
  EXPECT_EQ(recorder.RecordedMs(), 5000);
  recorder.Pause();
  EXPECT_EQ(recorder.State(), RecorderState::Paused);
  clock.Advance(10000);
  recorder.Pause();  // a second press changes nothing
  Tick();            // paused ticks do nothing
  EXPECT_EQ(recorder.RecordedMs(), 5000);
  recorder.Resume();
  clock.Advance(3000);
  EXPECT_EQ(recorder.RecordedMs(), 8000);
  recorder.Stop();
  EXPECT_EQ(recorder.RecordedMs(), 0);
  const Parsed p = File();
  EXPECT_EQ(p.header.DurationMs, 8000);
  EXPECT_EQ(p.header.FrameCount, 0);
  EXPECT_EQ(host.states, (std::vector<RecorderState>{RecorderState::Recording, RecorderState::Paused,
                                                     RecorderState::Recording, RecorderState::Idle}));
}

TEST_F(RecorderTest, StopWhilePausedCountsOnlyTheRecordedStretches) {
  Start();
  clock.Advance(1500);
  Tick();
  recorder.Pause();
  clock.Advance(60000);
  recorder.Stop();
  const Parsed p = File();
  EXPECT_EQ(p.header.DurationMs, 1500);
  EXPECT_EQ(p.header.FrameCount, 1);
  EXPECT_EQ(recorder.State(), RecorderState::Idle);
  EXPECT_FALSE(host.timer);
  EXPECT_EQ(host.stops, 1);
}

TEST_F(RecorderTest, StopBeforeTheFirstTickEndsAfterTheBitmapHeader) {
  Start();
  clock.Advance(1234);
  recorder.Stop();
  const Parsed p = File();
  EXPECT_EQ(p.header.FrameCount, 0);
  EXPECT_EQ(p.header.DurationMs, 1234);
  // At 32 bits there is no palette, so the bitmap header is only its 40 bytes.
  EXPECT_EQ(ReadAll(out).size(), stub.size() + 37 + 40);
  recorder.Stop();  // in Idle: nothing
  EXPECT_EQ(host.stops, 1);
}

TEST_F(RecorderTest, TwoRecordingsInARowShareNothing) {
  screen.Fill(0x336699);
  Start();
  for (int i = 0; i < 3; ++i) Tick();
  clock.Advance(700);
  recorder.Stop();
  EXPECT_EQ(recorder.FrameCount(), 0);
  EXPECT_EQ(recorder.AccumulatedMs(), 0);

  const std::string first = out;
  out = dir / "second.exe";
  recorder.Settings().BitsPerPixel = 16;
  Start();
  EXPECT_EQ(recorder.Capture().ScanPhase(), 0);
  Tick();
  clock.Advance(300);
  recorder.Stop();
  const Parsed p = File();
  EXPECT_EQ(p.header.FrameCount, 1);
  EXPECT_EQ(p.header.DurationMs, 300);
  EXPECT_EQ(p.header.Stride, 128);
  // The reference started at zero again: the first frame holds the whole screen.
  const auto packet = Inflate(p.packets[0], 1 << 20);
  const RegionBlock b = RegionBlock::Decode(packet.data());
  EXPECT_EQ(b.Left, 0);
  EXPECT_EQ(b.Top, 0);
  EXPECT_EQ(b.Right, 64);
  EXPECT_EQ(b.Bottom, 48);
  EXPECT_EQ(Parse(ReadAll(first), stub.size()).header.FrameCount, 3);
}

TEST_F(RecorderTest, AnExistingFileIsReplaced) {
  // Far longer than the new recording, so bytes left over from the old file would show in the
  // size.
  WriteAll(out, std::vector<uint8_t>(100000, 0xEE));
#ifndef _WIN32
  // An existing file keeps its mode when it is reopened, so the execute bit has to be set
  // explicitly and not just asked for at creation.
  chmod(out.c_str(), 0644);
#endif
  Start();
  recorder.Stop();
  EXPECT_EQ(ReadAll(out).size(), stub.size() + 37 + 40);
#ifndef _WIN32
  struct stat st {};
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IXUSR, 0u);
#endif
}

TEST_F(RecorderTest, AMissingStubCreatesNothing) {
  // With sound on, a microphone left behind by the early return would show up in host.sound.
  recorder.Settings().RecordSound = true;
  recorder.Settings().StubPath = dir / "nowhere.hdf";
  // A stub that does not exist is a result the caller can act on; the other failures of a start
  // are thrown as RecordingError.
  EXPECT_EQ(recorder.Start(out), Recorder::StartResult::MissingStub);
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(recorder.State(), RecorderState::Idle);
  EXPECT_EQ(host.sound, nullptr) << "the microphone component is freed";
  EXPECT_FALSE(host.timer);
}

// Paths are UTF-8 text: a stub and a recording in a folder named in Chinese, as under a Windows
// user's own folder, open as themselves.
TEST_F(RecorderTest, RecordsWithAStubAndIntoAFolderWithNonAsciiNames) {
  const std::string folder = Utf8FromPath(dir.Path()) + "/录像 Überblick";
  std::filesystem::create_directory(PathFromUtf8(folder));
  std::filesystem::copy_file(PathFromUtf8(dir / "HeadFile.hdf"), PathFromUtf8(folder + "/播放器.hdf"));
  recorder.Settings().StubPath = folder + "/播放器.hdf";
  out = folder + "/演示.exe";
  Start();
  Tick();
  recorder.Stop();
  std::ifstream written(PathFromUtf8(out), std::ios::binary);
  std::vector<uint8_t> head(stub.size());
  ASSERT_TRUE(written.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size())));
  EXPECT_EQ(head, stub);
}

// The stub must be checked before the output is opened, since opening it for writing would already
// destroy what was there. Each case therefore puts 300 known bytes at the output path and expects
// them back after the throw.
TEST_F(RecorderTest, OnlyAWholePlayerStubWithItsMarkHeadsARecordingAndAnExistingOutputIsUntouched) {
  std::vector<uint8_t> trailing = test::FakePlayerStub();
  trailing.insert(trailing.end(), {1, 2, 3});
  std::vector<uint8_t> markOnly(64, 'x');
  const std::string mark = PlayerStubCheck::Mark();
  markOnly.insert(markOnly.end(), mark.begin(), mark.end());
  const struct {
    const char* name;
    std::vector<uint8_t> stub;
  } cases[] = {
      {"empty", {}},
      {"another program", ReadAll("/bin/true")},
      {"bytes behind the program", trailing},
      {"the mark in no program", markOnly},
  };
  const std::vector<uint8_t> before(300, 0xAB);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(dir / "HeadFile.hdf", c.stub);
    WriteAll(out, before);
    EXPECT_THROW(recorder.Start(out), RecordingError);
    EXPECT_EQ(recorder.State(), RecorderState::Idle);
    EXPECT_EQ(ReadAll(out), before);
  }
  // Nor may a recording replace its own stub.
  WriteAll(dir / "HeadFile.hdf", stub);
  // Stub and output are now one file. The refusal has to come before the file is truncated, or the
  // stub would be lost.
  recorder.Settings().StubPath = out;
  WriteAll(out, stub);
  EXPECT_THROW(recorder.Start(out), RecordingError);
  EXPECT_EQ(ReadAll(out), stub);
}

TEST_F(RecorderTest, AFailedStartReleasesWhatItSetUp) {
  struct Case {
    const char* name;
    // Changes the fixture so that the next Start fails; it gets the fixture as an argument because
    // the lambdas capture nothing.
    std::function<void(RecorderTest&)> arrange;
  };
  const Case cases[] = {
      {"stub unreadable",
       [](RecorderTest& t) {
         // A folder exists, so this is not the missing-stub result: the start gets further and has
         // to throw.
         std::filesystem::create_directory(t.dir / "stubdir");
         t.recorder.Settings().StubPath = t.dir / "stubdir";
       }},
      {"output not creatable", [](RecorderTest& t) { t.out = t.dir / "no/such/folder/out.exe"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case changed the output or the stub path, so both are put back before the next
    // one is arranged.
    out = dir / "out.exe";
    recorder.Settings().StubPath = dir / "HeadFile.hdf";
    recorder.Settings().RecordSound = true;
    c.arrange(*this);
    const int stopsBefore = host.stops;
    try {
      recorder.Start(out);
      // ADD_FAILURE does not return, so the checks below still run for this case.
      ADD_FAILURE() << "the start did not fail";
    } catch (const RecordingError& e) {
      EXPECT_FALSE(std::string(e.what()).empty());
    }
    EXPECT_EQ(recorder.State(), RecorderState::Idle);
    EXPECT_FALSE(host.timer);
    EXPECT_EQ(host.sound, nullptr);
    EXPECT_FALSE(recorder.Clicks().Watching());
    EXPECT_EQ(host.stops, stopsBefore) << "a start that fails never left Idle";
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // And the recorder still works afterwards.
  out = dir / "out.exe";
  recorder.Settings().StubPath = dir / "HeadFile.hdf";
  Start();
}

TEST_F(RecorderTest, AStubCopyThatFailsLeavesNoFileBehind) {
  SKIP_WITHOUT_FILE_SIZE_LIMIT();
  stub = test::FakePlayerStub(50000);
  // Written by the parent, which has no size limit. The stub has to outgrow the child's 4096 bytes
  // so that the copy breaks off halfway.
  WriteAll(dir / "HeadFile.hdf", stub);
  const int code = ExitCodeWithFileSizeLimit(4096, [&] {  // the disk fills up during the copy
    try {
      recorder.Start(out);
    } catch (const RecordingError&) {
      // 0 means that the start threw, the state is Idle and the listener heard nothing; 11 means
      // that one of the last two failed, and 10 that nothing was thrown. Expectations inside the
      // child would not reach the parent, hence the codes.
      return recorder.State() == RecorderState::Idle && host.states.empty() ? 0 : 11;
    }
    return 10;
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(RecorderTest, ALostScreenStopsTheRecordingWithTheFileComplete) {
  screen.Fill(0xFFFFFF);
  Start();
  Tick();
  Tick();
  clock.Advance(400);
  screen.FailGrabs(true);
  try {
    Tick();
    FAIL() << "the failure was swallowed";
  } catch (const RecordingError& e) {
    EXPECT_NE(std::string(e.what()).find(out), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("display went away"), std::string::npos) << e.what();
  }
  EXPECT_EQ(recorder.State(), RecorderState::Idle);
  const Parsed p = File();
  EXPECT_EQ(p.header.FrameCount, 2);
  EXPECT_EQ(p.header.DurationMs, 400);
  EXPECT_EQ(p.end, ReadAll(out).size());
}

// Grabs the platform refused (a secure desktop) leave frames that repeat the picture before: the
// host hears of them once the file is complete, and a recording without any says nothing.
TEST_F(RecorderTest, RefusedGrabsAreToldAtTheStop) {
  Start();
  Tick();
  screen.refusedGrabs = 3;
  Tick();
  EXPECT_TRUE(host.screenProblems.empty()) << "not while recording: a message box would be recorded";
  recorder.Stop();
  ASSERT_EQ(host.screenProblems.size(), 1u);
  EXPECT_TRUE(host.stoppedBeforeTold);
  EXPECT_EQ(host.screenProblems[0],
            "The screen's picture could not be taken 3 times during the recording (a secure desktop, or the display "
            "being switched); those frames repeat the picture before them.");
  EXPECT_EQ(File().header.FrameCount, 2);

  screen.refusedGrabs = 0;
  Start();
  Tick();
  recorder.Stop();
  EXPECT_EQ(host.screenProblems.size(), 1u);
}

TEST_F(RecorderTest, AClosedWindowEndsItsRecordingAsAStopWouldAndTheHostIsTold) {
  screen.Fill(0x808080);
  screen.windows[0x400007] = Rect{10, 8, 33, 21};
  recorder.Settings().Area = CaptureArea{CaptureArea::Kind::Window, "", {}, 0x400007};
  Start();
  recorder.Tick();
  clock.Advance(300);
  screen.windows[0x400007] = Rect{20, 18, 40, 30};  // moved: still recorded
  recorder.Tick();
  EXPECT_EQ(recorder.Capture().Area(), (Rect{20, 18, 33, 21}));
  clock.Advance(200);
  screen.windows.erase(0x400007);
  recorder.Tick();
  EXPECT_EQ(recorder.State(), RecorderState::Idle);
  EXPECT_EQ(host.windowClosings, 1);
  EXPECT_TRUE(host.stoppedBeforeTold) << "the file is complete when the host hears of it";
  EXPECT_FALSE(host.timer);
  const Parsed p = File();
  EXPECT_EQ(p.header.Width, 33);
  EXPECT_EQ(p.header.Height, 21);
  EXPECT_EQ(p.header.FrameCount, 2);
  EXPECT_EQ(p.header.DurationMs, 500);
  ASSERT_EQ(p.frames.size(), 2u);
  EXPECT_EQ(p.end, ReadAll(out).size());
  recorder.Tick();  // a late tick does nothing
  EXPECT_EQ(host.windowClosings, 1);
}

TEST_F(RecorderTest, AFailedWriteStopsTheRecordingAtItsLastCompleteFrame) {
  SKIP_WITHOUT_FILE_SIZE_LIMIT();
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) screen.Set(x, y, uint32_t(x * 7919 + y * 104729) & 0xFFFFFF);
  const int code = ExitCodeWithFileSizeLimit(8000, [&] {
    try {
      recorder.Start(out);
      for (int i = 0; i < 200; ++i) {
        screen.FillRect(0, 0, 64, 48, uint32_t(i * 2654435761u) & 0xFFFFFF);
        Tick();
      }
    } catch (const RecordingError& e) {
      if (recorder.State() != RecorderState::Idle) return 12;
      return std::string(e.what()).find(out) != std::string::npos ? 0 : 11;
    }
    return 10;
  });
  ASSERT_EQ(code, 0) << "10: never failed, 11: no path in the message, 12: not stopped";
  const auto bytes = ReadAll(out);
  const Parsed p = Parse(bytes, stub.size());
  EXPECT_GT(p.header.FrameCount, 0);
  EXPECT_EQ(size_t(p.header.FrameCount), p.frames.size());
  EXPECT_EQ(p.end, bytes.size()) << "no partial frame record is left behind";
  EXPECT_NE(p.header.DurationMs, 1024);
}

// The frames are written on the writer's thread; a pause and a stop wait for every frame scanned
// before them, so the file holds them all (no Flush here).
TEST_F(RecorderTest, PauseAndStopLeaveEveryFrameScannedInTheFile) {
  Start();
  for (int i = 0; i < 5; ++i) {
    screen.FillRect(0, 0, 64, 48, uint32_t(i * 2654435761u) & 0xFFFFFF);
    recorder.Tick();
  }
  recorder.Pause();
  {
    const auto bytes = ReadAll(out);
    const Parsed p = Parse(bytes, stub.size());
    EXPECT_EQ(p.frames.size(), 5u);
    EXPECT_EQ(p.end, bytes.size());
    EXPECT_EQ(host.size, SizeText(int64_t(bytes.size()))) << "the readouts are the file's";
  }
  recorder.Resume();
  for (int i = 0; i < 3; ++i) {
    screen.FillRect(0, 0, 64, 48, uint32_t(i * 40503u) & 0xFFFFFF);
    recorder.Tick();
  }
  recorder.Tick();  // unchanged: an empty packet
  recorder.Stop();
  const auto bytes = ReadAll(out);
  const Parsed p = Parse(bytes, stub.size());
  EXPECT_EQ(p.header.FrameCount, 9);
  ASSERT_EQ(p.frames.size(), 9u);
  EXPECT_EQ(p.frames[8].PacketSize, 8);
  EXPECT_EQ(p.end, bytes.size());
  EXPECT_EQ(recorder.SkippedTicks(), 0) << "a small screen never fills the writer";
}

TEST_F(RecorderTest, ClicksMarkTheFrameTheyHappenedBefore) {
  Start();
  EXPECT_EQ(hook.installs, 1);
  hook.Press(MouseButton::Left);
  hook.Press(MouseButton::Right);
  Tick();  // left then right: the latest wins
  hook.Press(MouseButton::Other);
  Tick();  // nothing that counts
  hook.Press(MouseButton::Right);
  hook.Press(MouseButton::Left);
  Tick();
  recorder.Pause();
  hook.Press(MouseButton::Left);  // during the pause
  Tick();
  recorder.Resume();
  Tick();
  Tick();
  screen.SetCursor(12, 34);
  Tick();
  recorder.Stop();
  EXPECT_FALSE(recorder.Clicks().Watching());
  const Parsed p = File();
  std::vector<int> codes;
  for (const auto& f : p.frames) codes.push_back(f.ClickCode);
  EXPECT_EQ(codes, (std::vector<int>{2, 0, 1, 1, 0, 0}));
  EXPECT_EQ(p.frames.back().CursorX, 12);
  EXPECT_EQ(p.frames.back().CursorY, 34);
}

TEST_F(RecorderTest, ClickMarkingOffInstallsNoHookAndAPressNeverLeaksIntoTheNextRecording) {
  recorder.Settings().MarkClicks = false;
  Start();
  EXPECT_EQ(hook.installs, 0);
  recorder.Stop();

  recorder.Settings().MarkClicks = true;
  hook.stuck = true;  // the removal fails: the hook stays, and no second one is installed
  Start();
  hook.Press(MouseButton::Right);
  recorder.Stop();
  EXPECT_TRUE(recorder.Clicks().Watching());
  Start();
  EXPECT_EQ(hook.installs, 1);
  Tick();
  EXPECT_EQ(File().frames[0].ClickCode, 0) << "the press after the last frame stays with its recording";
}

TEST_F(RecorderTest, TheMicrophoneIsDrivenForARecordingWithSound) {
  recorder.Settings().RecordSound = true;
  Start();
  ASSERT_NE(host.sound, nullptr);
  EXPECT_EQ(host.sound->opens, 1);
  EXPECT_EQ(File().header.HasSound, 1);
  recorder.Stop();
  EXPECT_EQ(host.sound, nullptr);

  host.giveSound = false;  // a shell without a microphone records without sound
  recorder.Settings().RecordSound = true;
  Start();
  EXPECT_EQ(File().header.HasSound, 0);
}

TEST_F(RecorderTest, AMicrophoneThatFailsToCloseStillLetsTheStopFinish) {
  recorder.Settings().RecordSound = true;
  Start();
  Tick();
  host.sound->failClose = true;
  EXPECT_THROW(recorder.Stop(), RecordingError);
  EXPECT_EQ(recorder.State(), RecorderState::Idle);
  EXPECT_EQ(host.sound, nullptr);
  EXPECT_EQ(host.stops, 1);
  EXPECT_EQ(host.states.back(), RecorderState::Idle);
  EXPECT_EQ(File().header.FrameCount, 1);
}

TEST_F(RecorderTest, AudioIsAppendedInOrderAndNothingOfAPauseIsKept) {
  recorder.Settings().RecordSound = true;
  Start();
  std::vector<uint8_t> a(975), b(650), c(650, 0xCC);
  for (size_t i = 0; i < a.size(); ++i) a[i] = uint8_t(i);
  for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(255 - i);
  host.sound->Deliver(a);
  host.sound->Deliver(b);
  Tick();
  Tick();
  recorder.Pause();
  host.sound->Deliver(c);  // recorded while paused: dropped
  recorder.Resume();
  host.sound->Deliver(std::vector<uint8_t>{});
  Tick();
  const Parsed p = File();
  ASSERT_EQ(p.frames.size(), 3u);
  std::vector<uint8_t> joined = a;
  joined.insert(joined.end(), b.begin(), b.end());
  EXPECT_EQ(p.audio[0], joined);
  EXPECT_EQ(p.frames[1].AudioSize, 0);
  EXPECT_EQ(p.frames[2].AudioSize, 0);
}

// One cause, one message: a microphone that fails is not reported again for its silence.
TEST_F(RecorderTest, AMicrophoneThatCannotOpenIsReportedOnceWithItsTextAndTheRecordingGoesOn) {
  recorder.Settings().RecordSound = true;
  FakeSound::failOnOpen = true;
  Start();
  FakeSound::failOnOpen = false;
  EXPECT_EQ(host.soundProblems,
            std::vector<std::string>{"The microphone failed: cannot connect to the PulseAudio server: Connection "
                                     "refused. The recording goes on without sound."});
  EXPECT_EQ(host.states, std::vector<RecorderState>{RecorderState::Recording}) << "reported after the start";
  for (int i = 0; i < 5; ++i) {
    clock.Advance(2000);
    Tick();
  }
  EXPECT_EQ(host.soundProblems.size(), 1u);
  recorder.Stop();
  const Parsed p = File();
  EXPECT_EQ(p.header.HasSound, 1) << "the sound flag stays, with no audio in the frames";
  ASSERT_EQ(p.frames.size(), 5u);
  for (const auto& frame : p.frames) EXPECT_EQ(frame.AudioSize, 0);
}

TEST_F(RecorderTest, AMicrophoneThatFallsSilentOrFailsWhileRecordingIsReportedOnceAndTheRecordingGoesOn) {
  recorder.Settings().RecordSound = true;
  Start();
  EXPECT_TRUE(host.soundProblems.empty());

  // Silence: one report per stretch of silence, none while sound comes.
  clock.Advance(1000);
  Tick();
  EXPECT_TRUE(host.soundProblems.empty());
  clock.Advance(2500);
  Tick();
  Tick();
  ASSERT_EQ(host.soundProblems.size(), 1u);
  EXPECT_NE(host.soundProblems[0].find("No sound"), std::string::npos) << host.soundProblems[0];
  host.sound->Deliver(std::vector<uint8_t>(65, 1));
  clock.Advance(2000);
  Tick();
  EXPECT_EQ(host.soundProblems.size(), 1u);
  clock.Advance(1500);
  Tick();
  EXPECT_EQ(host.soundProblems.size(), 2u);

  // A failure mid-recording is reported at once, and its silence is not reported again.
  host.sound->Deliver(std::vector<uint8_t>(65, 1));
  host.sound->problem("recording from PulseAudio stopped: Connection terminated");
  ASSERT_EQ(host.soundProblems.size(), 3u);
  EXPECT_EQ(host.soundProblems[2],
            "The microphone failed: recording from PulseAudio stopped: Connection terminated. The recording goes on "
            "without sound.");
  clock.Advance(5000);
  Tick();
  EXPECT_EQ(host.soundProblems.size(), 3u);
  EXPECT_EQ(recorder.State(), RecorderState::Recording);
  recorder.Stop();
  EXPECT_EQ(File().header.HasSound, 1);
}

// A muted microphone goes on sending blocks, all of digital silence: said once per recording.
TEST_F(RecorderTest, AMicrophoneSendingOnlyDigitalSilenceIsReportedOnce) {
  recorder.Settings().RecordSound = true;
  Start();
  const std::vector<uint8_t> silent(GsmCaptureDevice::SilentBlock.begin(), GsmCaptureDevice::SilentBlock.end());
  std::vector<uint8_t> quiet = silent;
  quiet[10] ^= 1;  // the faintest sound is another block
  auto deliverFor = [&](const std::vector<uint8_t>& block, int ms) {
    for (int t = 0; t < ms; t += 200) {
      for (int i = 0; i < 5; ++i) host.sound->Deliver(block);
      clock.Advance(200);
      recorder.Tick();
    }
  };
  deliverFor(silent, 2800);
  EXPECT_TRUE(host.soundProblems.empty());
  deliverFor(quiet, 200);    // sound: the stretch starts again
  deliverFor(silent, 2600);  // 2.8 s since the sound came
  EXPECT_TRUE(host.soundProblems.empty());
  deliverFor(silent, 400);
  ASSERT_EQ(host.soundProblems.size(), 1u);
  EXPECT_EQ(host.soundProblems[0],
            "The microphone has sent only digital silence for 3 s; it may be muted. The recording goes on.");
  deliverFor(quiet, 200);
  deliverFor(silent, 4000);
  EXPECT_EQ(host.soundProblems.size(), 1u) << "once per recording";
  recorder.Stop();
  const Parsed p = File();
  EXPECT_GT(p.frames.size(), 50u);
  EXPECT_EQ(p.frames.back().AudioSize, 5 * 65) << "the silence is recorded all the same";
}

TEST_F(RecorderTest, StalledTicksKeepTheNewestWholeBlocks) {
  recorder.Settings().RecordSound = true;
  Start();
  std::vector<uint8_t> last;
  for (int i = 0; i < 80; ++i) {
    std::vector<uint8_t> buffer(975, uint8_t(i));
    host.sound->Deliver(buffer);
    last = buffer;
  }
  EXPECT_LE(recorder.PendingAudio().size(), Recorder::MaxPendingAudio);
  EXPECT_EQ(recorder.PendingAudio().size() % 65, 0u);
  EXPECT_GT(recorder.PendingAudio().size(), Recorder::MaxPendingAudio - 975);
  const size_t pending = recorder.PendingAudio().size();
  Tick();
  EXPECT_TRUE(recorder.PendingAudio().empty());
  const Parsed p = File();
  EXPECT_EQ(p.frames[0].AudioSize, pending) << "the frame carries all the audio that waited";
  EXPECT_TRUE(std::equal(last.rbegin(), last.rend(), p.audio[0].rbegin()));
  recorder.Stop();

  // Audio that came after the last frame does not open the next recording.
  Start();
  host.sound->Deliver(std::vector<uint8_t>(65, 1));
  recorder.Stop();
  Start();
  Tick();
  EXPECT_EQ(File().frames[0].AudioSize, 0);
}

TEST_F(RecorderTest, DestroyingTheRecorderCompletesTheFile) {
  {
    // A second recorder on the same fakes, in a scope of its own, so that its destructor runs
    // before the file is read. No Stop is called: the destructor alone must write the frame count
    // and the duration.
    Recorder r(screen, clock, host, &hook);
    r.Settings() = recorder.Settings();
    ASSERT_EQ(r.Start(out), Recorder::StartResult::Started);
    r.Tick();
    clock.Advance(250);
  }
  const Parsed p = File();
  EXPECT_EQ(p.header.FrameCount, 1);
  EXPECT_EQ(p.header.DurationMs, 250);
}

}  // namespace
}  // namespace quorvane
