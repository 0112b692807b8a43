// GsmMicrophone against a scripted device: the test fills queued buffers itself and decides when the
// notifications reach the component, so late and out-of-order deliveries can be staged exactly.
#include "audio/GsmMicrophone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "audio/QueueDispatcher.h"

namespace quorvane {
namespace {

struct DeviceLog {
  int Opens = 0, Starts = 0, Resets = 0, Closes = 0, Adds = 0;
  Gsm610WaveFormat Format;
  std::vector<CaptureBuffer*> Queue;  // free buffers, oldest first
  GsmCaptureDevice::Callbacks Callbacks;
  int32_t OpenResult = 0, AddResult = 0, StartResult = 0;
};

class FakeCaptureDevice : public GsmCaptureDevice {
 public:
  explicit FakeCaptureDevice(DeviceLog& log) : log_(log) {}
  int32_t Open(const Gsm610WaveFormat& format, Callbacks callbacks) override {
    ++log_.Opens;
    log_.Format = format;
    log_.Callbacks = std::move(callbacks);
    return log_.OpenResult;
  }
  int32_t AddBuffer(CaptureBuffer* header) override {
    ++log_.Adds;
    if (log_.AddResult == 0) log_.Queue.push_back(header);
    return log_.AddResult;
  }
  int32_t Start() override {
    ++log_.Starts;
    return log_.StartResult;
  }
  void Reset() override {
    ++log_.Resets;
    log_.Queue.clear();
  }
  void Close() override { ++log_.Closes; }

 private:
  DeviceLog& log_;
};

// Records what reaches the error hook.
class ObservedGsmMicrophone : public GsmMicrophone {
 public:
  using GsmMicrophone::GsmMicrophone;
  std::vector<std::pair<std::string, int32_t>> Errors;

 protected:
  void OnDeviceError(const std::string& operation, int32_t code) override {
    Errors.emplace_back(operation, code);
    GsmMicrophone::OnDeviceError(operation, code);
  }
};

struct Delivery {
  Microphone* Sender;
  std::vector<uint8_t> Bytes;
  bool DataNull;
};

class GsmMicrophoneTest : public ::testing::Test {
 protected:
  GsmMicrophoneTest() : mic(ui, std::make_unique<FakeCaptureDevice>(device)) {
    mic.SetAudioHandler([this](Microphone* sender, const uint8_t* data, int32_t size) {
      deliveries.push_back({sender, std::vector<uint8_t>(data, data + size), data == nullptr});
      if (throwNext) {
        throwNext = false;
        throw std::runtime_error("handler failed");
      }
    });
  }

  // The device fills the oldest free buffer with `bytes` and returns it (the post waits in `ui`).
  CaptureBuffer* Fill(const std::vector<uint8_t>& bytes) {
    EXPECT_FALSE(device.Queue.empty());
    CaptureBuffer* h = device.Queue.front();
    device.Queue.erase(device.Queue.begin());
    std::copy(bytes.begin(), bytes.end(), h->Data);
    h->BytesRecorded = static_cast<uint32_t>(bytes.size());
    device.Callbacks.BufferFilled(h);
    return h;
  }

  static std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
  }

  DeviceLog device;
  test::QueueDispatcher ui;
  ObservedGsmMicrophone mic;
  std::vector<Delivery> deliveries;
  bool throwNext = false;
};

TEST_F(GsmMicrophoneTest, StartsInactiveWithDefaults) {
  EXPECT_FALSE(mic.Active());
  EXPECT_EQ(mic.BufferSize(), 8192u);
  EXPECT_EQ(mic.NumBuffers(), 4);
  EXPECT_EQ(mic.BufferCount(), 0u);
  EXPECT_EQ(device.Opens, 0);
}

TEST_F(GsmMicrophoneTest, OpenAsksForGsm610AndQueuesNumBuffersOfBufferSize) {
  mic.SetBufferSize(1024);
  mic.Open(8000, 1625);
  ASSERT_TRUE(mic.Active());
  const Gsm610WaveFormat& f = device.Format;
  EXPECT_EQ(f.FormatTag, 49);
  EXPECT_EQ(f.Channels, 1);
  EXPECT_EQ(f.SamplesPerSec, 8000u);
  EXPECT_EQ(f.AvgBytesPerSec, 1625u);
  EXPECT_EQ(f.BlockAlign, 65);
  EXPECT_EQ(f.BitsPerSample, 0);
  EXPECT_EQ(f.CbSize, 2);
  EXPECT_EQ(f.SamplesPerBlock, 320);
  ASSERT_EQ(device.Queue.size(), 4u);
  for (CaptureBuffer* h : device.Queue) {
    EXPECT_EQ(h->BufferLength, 1024u);
    EXPECT_EQ(h->BytesRecorded, 0u);
  }
  EXPECT_EQ(device.Starts, 1);
  EXPECT_TRUE(mic.Errors.empty());
}

TEST_F(GsmMicrophoneTest, OpenTwiceOpensNoSecondDeviceAndAddsNoBuffers) {
  mic.Open(8000, 1625);
  mic.SetBufferSize(1024);
  mic.Open(8000, 1625);
  EXPECT_EQ(device.Opens, 1);
  EXPECT_EQ(device.Starts, 1);
  EXPECT_EQ(device.Adds, 4);
  EXPECT_EQ(mic.BufferCount(), 4u);
  EXPECT_EQ(device.Queue.front()->BufferLength, 8192u);
}

// Whatever the device answers, Open ends active and every failure reaches the hook, labelled.
TEST_F(GsmMicrophoneTest, OpenEndsActiveWhenTheDeviceFails) {
  device.OpenResult = 2;
  device.AddResult = 5;
  device.StartResult = 7;
  mic.SetNumBuffers(2);
  mic.Open(8000, 1625);
  EXPECT_TRUE(mic.Active());
  using E = std::pair<std::string, int32_t>;
  EXPECT_EQ(
      mic.Errors,
      (std::vector<E>{{"WaveIn-Open", 2}, {"WaveIn-AddBuffer", 5}, {"WaveIn-AddBuffer", 5}, {"WaveIn-Start", 7}}));
  EXPECT_EQ(ui.RunPending(), 0u);
  EXPECT_TRUE(deliveries.empty());
  mic.Close();
  EXPECT_FALSE(mic.Active());
  EXPECT_EQ(mic.BufferCount(), 0u);
}

TEST_F(GsmMicrophoneTest, SettersAreIgnoredWhileActiveAndApplyAtTheNextOpen) {
  mic.SetBufferSize(1024);
  mic.SetNumBuffers(3);
  mic.Open(8000, 1625);
  mic.SetBufferSize(65);
  mic.SetNumBuffers(10);
  EXPECT_EQ(mic.BufferSize(), 1024u);
  EXPECT_EQ(mic.NumBuffers(), 3);
  EXPECT_EQ(device.Queue.size(), 3u);
  mic.Close();

  mic.SetBufferSize(65);
  mic.SetNumBuffers(10);
  mic.Open(8000, 1625);
  EXPECT_EQ(device.Queue.size(), 10u);
  EXPECT_EQ(device.Queue.back()->BufferLength, 65u);
}

TEST_F(GsmMicrophoneTest, NumBuffersKeepsToTwoToSixtyFour) {
  const std::pair<int, int> cases[] = {{2, 2}, {64, 64}, {1, 4}, {65, 4}, {0, 4}, {-3, 4}, {300, 4}};
  for (auto [given, kept] : cases) {
    mic.SetNumBuffers(4);
    mic.SetNumBuffers(given);
    EXPECT_EQ(mic.NumBuffers(), kept) << "given " << given;
  }
}

TEST_F(GsmMicrophoneTest, HandlerGetsACopyOfTheRecordedBytesAndTheBufferIsRequeuedCleared) {
  mic.SetBufferSize(1024);
  mic.Open(8000, 1625);
  const auto first = Bytes(975, 1);
  const auto second = Bytes(650, 9);
  CaptureBuffer* h1 = Fill(first);
  CaptureBuffer* h2 = Fill(second);
  EXPECT_TRUE(deliveries.empty()) << "nothing is handed over outside the user-interface thread";
  EXPECT_EQ(ui.RunPending(), 2u);

  ASSERT_EQ(deliveries.size(), 2u);
  EXPECT_EQ(deliveries[0].Sender, &mic);
  EXPECT_EQ(deliveries[0].Bytes, first);
  EXPECT_EQ(deliveries[1].Bytes, second);
  // Both went back to the end of the queue, cleared to their full length.
  ASSERT_EQ(device.Queue.size(), 4u);
  EXPECT_EQ(device.Queue[2], h1);
  EXPECT_EQ(device.Queue[3], h2);
  for (CaptureBuffer* h : {h1, h2}) {
    EXPECT_EQ(h->BytesRecorded, 0u);
    EXPECT_EQ(h->BufferLength, 1024u);
    EXPECT_TRUE(std::all_of(h->Data, h->Data + 1024, [](uint8_t b) { return b == 0; }));
  }
  EXPECT_EQ(mic.BufferCount(), 4u) << "buffers are recycled, never reallocated";
}

TEST_F(GsmMicrophoneTest, HandlerDataIsNotTheDeviceBuffer) {
  const uint8_t* seen = nullptr;
  CaptureBuffer* h = nullptr;
  mic.SetAudioHandler([&](Microphone*, const uint8_t* data, int32_t) { seen = data; });
  mic.Open(8000, 1625);
  h = Fill(Bytes(130, 3));
  ui.RunPending();
  ASSERT_NE(seen, nullptr);
  EXPECT_NE(seen, h->Data);
}

TEST_F(GsmMicrophoneTest, AnEmptyBufferCallsTheHandlerWithSizeZero) {
  mic.Open(8000, 1625);
  Fill({});
  ui.RunPending();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_TRUE(deliveries[0].Bytes.empty());
  EXPECT_EQ(device.Queue.size(), 4u);
}

TEST_F(GsmMicrophoneTest, WithoutAHandlerBuffersStillCirculate) {
  mic.SetAudioHandler(nullptr);
  mic.Open(8000, 1625);
  for (int i = 0; i < 10; ++i) {
    Fill(Bytes(65, 1));
    ui.RunPending();
  }
  EXPECT_EQ(device.Queue.size(), 4u);
}

TEST_F(GsmMicrophoneTest, CloseStopsTheDeviceAndFreesEveryBufferOnce) {
  mic.Open(8000, 1625);
  mic.Close();
  EXPECT_FALSE(mic.Active());
  EXPECT_EQ(mic.BufferCount(), 0u);
  EXPECT_EQ(device.Resets, 1);
  EXPECT_EQ(device.Closes, 1);
  mic.Close();
  EXPECT_EQ(device.Resets, 1);
  EXPECT_EQ(device.Closes, 1);
}

TEST_F(GsmMicrophoneTest, ABufferArrivingAfterCloseChangesNothing) {
  mic.Open(8000, 1625);
  Fill(Bytes(975, 5));  // returned by the device, not yet seen by the component
  mic.Close();
  EXPECT_EQ(ui.RunPending(), 1u);
  EXPECT_TRUE(deliveries.empty());
  EXPECT_EQ(mic.BufferCount(), 0u);
}

// A freed buffer's address may come back at the next Open; the old notification must not be
// taken for the new buffer.
TEST_F(GsmMicrophoneTest, ALateBufferFromAnEarlierOpenDoesNotTouchTheNextOne) {
  mic.SetNumBuffers(2);
  mic.Open(8000, 1625);
  Fill(Bytes(65, 5));
  mic.Close();
  mic.Open(8000, 1625);
  ui.RunPending();
  EXPECT_TRUE(deliveries.empty());
  EXPECT_EQ(device.Queue.size(), 2u);
  EXPECT_EQ(mic.BufferCount(), 2u);
}

TEST_F(GsmMicrophoneTest, AHandlerThatThrowsKeepsItsBufferOutOfTheQueueUntilClose) {
  mic.SetBufferSize(1024);
  mic.Open(8000, 1625);
  throwNext = true;
  CaptureBuffer* failed = Fill(Bytes(975, 1));
  EXPECT_THROW(ui.RunPending(), std::runtime_error);
  EXPECT_EQ(device.Queue.size(), 3u);
  EXPECT_EQ(std::count(device.Queue.begin(), device.Queue.end(), failed), 0);

  // The others go on circulating.
  Fill(Bytes(650, 2));
  ui.RunPending();
  ASSERT_EQ(deliveries.size(), 2u);
  EXPECT_EQ(deliveries[1].Bytes, Bytes(650, 2));
  EXPECT_EQ(device.Queue.size(), 3u);

  mic.Close();
  EXPECT_EQ(mic.BufferCount(), 0u);
}

TEST_F(GsmMicrophoneTest, AHeaderThatIsNotOursIsIgnored) {
  mic.Open(8000, 1625);
  uint8_t block[65] = {};
  CaptureBuffer stranger{block, 65, 65};
  device.Callbacks.BufferFilled(&stranger);
  ui.RunPending();
  EXPECT_TRUE(deliveries.empty());
  EXPECT_EQ(device.Queue.size(), 4u);
}

TEST_F(GsmMicrophoneTest, DeviceFailuresWhileRecordingReachTheHookOnTheUiThread) {
  mic.Open(8000, 1625);
  device.Callbacks.Failed("WaveIn-Record", 3);
  EXPECT_TRUE(mic.Errors.empty());
  ui.RunPending();
  ASSERT_EQ(mic.Errors.size(), 1u);
  EXPECT_EQ(mic.Errors[0], std::make_pair(std::string("WaveIn-Record"), 3));
  EXPECT_TRUE(mic.Active());
}

TEST(GsmMicrophoneLifetime, DestroyingAnActiveComponentClosesItAndLatePostsDoNothing) {
  DeviceLog device;
  test::QueueDispatcher ui;
  int calls = 0;
  {
    GsmMicrophone mic(ui, std::make_unique<FakeCaptureDevice>(device));
    mic.SetAudioHandler([&](Microphone*, const uint8_t*, int32_t) { ++calls; });
    mic.Open(8000, 1625);
    CaptureBuffer* h = device.Queue.front();
    h->BytesRecorded = 65;
    device.Callbacks.BufferFilled(h);
  }
  EXPECT_EQ(device.Resets, 1);
  EXPECT_EQ(device.Closes, 1);
  EXPECT_EQ(ui.RunPending(), 1u);
  EXPECT_EQ(calls, 0);
}

TEST(GsmMicrophoneLifetime, NeedsADevice) {
  test::QueueDispatcher ui;
  EXPECT_THROW(GsmMicrophone(ui, nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace quorvane
