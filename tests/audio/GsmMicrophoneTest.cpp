// GsmMicrophone against a scripted device: the test pushes blocks and failures itself, as the
// device's thread would, and decides when the posts reach the user-interface thread, so late
// and piled-up deliveries can be staged exactly.
#include "audio/GsmMicrophone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/QueueDispatcher.h"

namespace quorvane {
namespace {

struct DeviceLog {
  int Starts = 0, Stops = 0;
  bool Running = false;
  std::string StartError;  // what the next Start answers
  GsmCaptureDevice::Handlers Handlers;
};

class FakeCaptureDevice : public GsmCaptureDevice {
 public:
  explicit FakeCaptureDevice(DeviceLog& log) : log_(log) {}
  std::string Start(Handlers handlers) override {
    ++log_.Starts;
    if (!log_.StartError.empty()) return log_.StartError;
    log_.Handlers = std::move(handlers);
    log_.Running = true;
    return {};
  }
  void Stop() override {
    ++log_.Stops;
    log_.Running = false;
  }

 private:
  DeviceLog& log_;
};

// `n` whole blocks, each byte telling its block and place.
std::vector<uint8_t> Blocks(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n * GsmCaptureDevice::BlockBytes);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
  return v;
}

class GsmMicrophoneTest : public ::testing::Test {
 protected:
  GsmMicrophoneTest() : mic(ui, std::make_unique<FakeCaptureDevice>(device)) {}

  std::string Open() {
    return mic.Open(
        [this](const uint8_t* data, size_t size) {
          deliveries.emplace_back(data, data + size);
          if (throwNext) {
            throwNext = false;
            throw std::runtime_error("handler failed");
          }
        },
        [this](const std::string& what) { problems.push_back(what); });
  }
  // What the device's thread does with freshly encoded blocks.
  void Push(const std::vector<uint8_t>& bytes) { device.Handlers.Blocks(bytes.data(), bytes.size()); }

  DeviceLog device;
  test::QueueDispatcher ui;
  GsmMicrophone mic;
  std::vector<std::vector<uint8_t>> deliveries;
  std::vector<std::string> problems;
  bool throwNext = false;
};

// Blocks pushed while the user-interface thread is busy wait in one post and arrive together,
// in order; nothing is handed over outside that thread.
TEST_F(GsmMicrophoneTest, PushedBlocksReachTheHandlerOnTheUiThreadInOrderInOnePiece) {
  ASSERT_EQ(Open(), "");
  EXPECT_EQ(device.Starts, 1);
  const auto a = Blocks(2, 1), b = Blocks(1, 50), c = Blocks(15, 99);
  Push(a);
  Push(b);
  EXPECT_TRUE(deliveries.empty());
  EXPECT_EQ(ui.Pending(), 1u) << "one post carries all that piles up";
  EXPECT_EQ(ui.RunPending(), 1u);
  Push(c);
  EXPECT_EQ(ui.RunPending(), 1u);

  std::vector<uint8_t> ab = a;
  ab.insert(ab.end(), b.begin(), b.end());
  EXPECT_EQ(deliveries, (std::vector<std::vector<uint8_t>>{ab, c}));
  EXPECT_TRUE(problems.empty());
}

TEST_F(GsmMicrophoneTest, AStallLongerThanTheBacklogKeepsTheNewestWholeBlocks) {
  ASSERT_EQ(Open(), "");
  constexpr size_t Limit = GsmMicrophone::MaxBacklogBytes / GsmCaptureDevice::BlockBytes;
  std::vector<uint8_t> all;
  for (size_t i = 0; i < Limit + 10; ++i) {
    const auto block = Blocks(1, static_cast<uint8_t>(i));
    all.insert(all.end(), block.begin(), block.end());
    Push(block);
  }
  ui.RunPending();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].size(), GsmMicrophone::MaxBacklogBytes);
  EXPECT_TRUE(std::equal(deliveries[0].begin(), deliveries[0].end(), all.end() - deliveries[0].size()));
}

// A device that cannot start says why through Open; nothing is ever delivered.
TEST_F(GsmMicrophoneTest, ADeviceThatCannotStartFailsOpenWithItsOwnText) {
  device.StartError = "cannot connect to the PulseAudio server: Connection refused";
  EXPECT_EQ(Open(), device.StartError);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(problems.empty()) << "the failure is told once, by Open";
  mic.Close();
  device.StartError.clear();
  EXPECT_EQ(Open(), "") << "a later Open tries again";
}

// A failure while recording reaches the problem handler once, after the sound recorded before it.
TEST_F(GsmMicrophoneTest, AFailureWhileRecordingIsToldOnceAfterTheSoundBeforeIt) {
  ASSERT_EQ(Open(), "");
  Push(Blocks(1, 3));
  device.Handlers.Failed("recording from PulseAudio stopped: Connection terminated");
  device.Handlers.Failed("recording from PulseAudio stopped: Connection terminated");
  EXPECT_TRUE(problems.empty());
  ui.RunPending();
  ui.RunPending();
  EXPECT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(problems, std::vector<std::string>{"recording from PulseAudio stopped: Connection terminated"});

  device.Handlers.Failed("something else");
  ui.RunPending();
  EXPECT_EQ(problems.size(), 1u);
}

TEST_F(GsmMicrophoneTest, NothingArrivesAfterCloseNorFromAnEarlierOpen) {
  ASSERT_EQ(Open(), "");
  Push(Blocks(1, 5));  // pushed, not yet seen
  const GsmCaptureDevice::Handlers earlier = device.Handlers;
  mic.Close();
  EXPECT_EQ(device.Stops, 1);
  EXPECT_FALSE(device.Running);
  EXPECT_EQ(ui.RunPending(), 1u);
  EXPECT_TRUE(deliveries.empty());

  ASSERT_EQ(Open(), "");
  earlier.Blocks(Blocks(1, 6).data(), GsmCaptureDevice::BlockBytes);
  earlier.Failed("an old failure");
  ui.RunPending();
  EXPECT_TRUE(deliveries.empty());
  EXPECT_TRUE(problems.empty());
  Push(Blocks(1, 7));
  ui.RunPending();
  EXPECT_EQ(deliveries, std::vector<std::vector<uint8_t>>{Blocks(1, 7)});
}

TEST_F(GsmMicrophoneTest, AHandlerThatThrowsDoesNotStopTheSound) {
  ASSERT_EQ(Open(), "");
  throwNext = true;
  Push(Blocks(1, 1));
  EXPECT_THROW(ui.RunPending(), std::runtime_error);
  Push(Blocks(1, 2));
  ui.RunPending();
  EXPECT_EQ(deliveries, (std::vector<std::vector<uint8_t>>{Blocks(1, 1), Blocks(1, 2)}));
}

TEST_F(GsmMicrophoneTest, OpenAgainRestartsTheDeviceAndCloseIsHarmlessTwice) {
  ASSERT_EQ(Open(), "");
  ASSERT_EQ(Open(), "");
  EXPECT_EQ(device.Starts, 2);
  EXPECT_EQ(device.Stops, 1);
  mic.Close();
  mic.Close();
  EXPECT_EQ(device.Stops, 2);
}

TEST(GsmMicrophoneLifetime, DestroyingAnOpenMicrophoneStopsTheDeviceAndLatePostsDoNothing) {
  DeviceLog device;
  test::QueueDispatcher ui;
  int calls = 0;
  {
    GsmMicrophone mic(ui, std::make_unique<FakeCaptureDevice>(device));
    ASSERT_EQ(mic.Open([&](const uint8_t*, size_t) { ++calls; }, nullptr), "");
    device.Handlers.Blocks(Blocks(1, 1).data(), GsmCaptureDevice::BlockBytes);
  }
  EXPECT_EQ(device.Stops, 1);
  EXPECT_EQ(ui.RunPending(), 1u);
  EXPECT_EQ(calls, 0);
}

TEST(GsmMicrophoneLifetime, NeedsADevice) {
  test::QueueDispatcher ui;
  EXPECT_THROW(GsmMicrophone(ui, nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace quorvane
