// quorvane-record --select end to end: the Qt overlay on a real X server, an area dragged on it
// with xdotool, and the recording's size read back.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "format/RecordingReader.h"
#include "support/QuorvaneRecordFixture.h"

namespace quorvane {
namespace {

using namespace std::chrono;
using test::ChildProcess;

class QuorvaneRecordSelect : public test::QuorvaneRecordFixture {
 protected:
  static bool Xdo(const std::string& args) { return std::system(("xdotool " + args).c_str()) == 0; }
  // The overlay is mapped once a search finds its title among the visible windows.
  bool WaitForOverlay(ChildProcess& recorder) {
    const auto end = steady_clock::now() + patience;
    while (!Xdo("search --onlyvisible --name '^选择录制范围$' >/dev/null 2>&1")) {
      if (steady_clock::now() > end || recorder.Wait(milliseconds(0))) return false;
      std::this_thread::sleep_for(milliseconds(50));
    }
    return true;
  }
};

TEST_F(QuorvaneRecordSelect, TheDraggedAreaIsRecordedAfterEnter) {
  ChildProcess recorder(Command({"--fps", "10", "--depth", "32", "--seconds", "1", "--select"}));
  ASSERT_TRUE(WaitForOverlay(recorder));
  // A drag from 100,120 to 420,360 across two moves, then Enter.
  ASSERT_TRUE(Xdo("mousemove 100 120 mousedown 1 mousemove 300 200 mousemove 420 360 mouseup 1"));
  ASSERT_TRUE(Xdo("key Return"));
  ASSERT_EQ(ExitCode(recorder.Wait(patience)), 0);

  RecordingReader reader = RecordingReader::Open(output_, StubLength);
  ASSERT_TRUE(reader.Finished());
  EXPECT_EQ(reader.Header().Width, 320);
  EXPECT_EQ(reader.Header().Height, 240);
  EXPECT_GE(reader.Frames().size(), 1u);
}

TEST_F(QuorvaneRecordSelect, EscRecordsNothing) {
  ChildProcess recorder(Command({"--select"}));
  ASSERT_TRUE(WaitForOverlay(recorder));
  ASSERT_TRUE(Xdo("key Escape"));
  EXPECT_EQ(ExitCode(recorder.Wait(patience)), 1);
  EXPECT_EQ(Frames(), 0u);
}

}  // namespace
}  // namespace quorvane
