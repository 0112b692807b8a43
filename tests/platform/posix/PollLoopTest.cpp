// The headless event loop: timers with message-loop semantics, descriptors, signals, posts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "platform/posix/PollLoop.h"

namespace quorvane {
namespace {

using namespace std::chrono;
using Clock = steady_clock;

// Runs rounds until `done` holds or a generous limit passes.
template <typename Pred>
bool RunUntil(PollLoop& loop, Pred done, milliseconds limit = seconds(20)) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    // The time is checked only after `done` has failed, so a condition met in the last round still
    // counts, even past the limit.
    if (Clock::now() > end) return false;
    loop.RunOnce(milliseconds(50));
  }
  return true;
}

TEST(PollLoop, ALateTickIsHandledOnceAndTicksDoNotPileUp) {
  PollLoop loop;
  std::vector<Clock::time_point> ticks;
  loop.StartTimer(20, [&] {
    // The time is taken before the sleep, so the gap to the second tick includes the whole 300 ms.
    ticks.push_back(Clock::now());
    if (ticks.size() == 1) std::this_thread::sleep_for(milliseconds(300));  // 15 intervals missed
  });
  ASSERT_TRUE(RunUntil(loop, [&] { return ticks.size() >= 4; }));
  // After the slow handler the next tick comes at once, but the ones after it keep their
  // interval instead of rushing to catch up the missed fifteen.
  EXPECT_GE(ticks[1] - ticks[0], milliseconds(300));
  // Five milliseconds under the interval of 20 allow for jitter, while ticks sent in a burst would
  // lie far closer together and fail.
  EXPECT_GE(ticks[2] - ticks[1], milliseconds(15));
  EXPECT_GE(ticks[3] - ticks[2], milliseconds(15));
}

TEST(PollLoop, OneShotTimersFireOnceAndStoppedTimersNever) {
  PollLoop loop;
  int once = 0, stopped = 0, repeating = 0;
  loop.StartTimer(
      10, [&] { ++once; }, false);
  const auto id = loop.StartTimer(10, [&] { ++stopped; });
  loop.StopTimer(id);
  // Declared ahead of the timer because the handler captures it by reference; it holds the real id
  // before any round runs. The third tick stops the timer from inside its own handler.
  PollLoop::TimerId self = 0;
  self = loop.StartTimer(5, [&] {
    if (++repeating == 3) loop.StopTimer(self);
  });
  // Long enough for about 30 ticks at 10 ms or 60 at 5 ms, so a timer that wrongly kept running
  // would overshoot the exact counts below.
  const auto end = Clock::now() + milliseconds(300);
  while (Clock::now() < end) loop.RunOnce(milliseconds(20));
  EXPECT_EQ(once, 1);
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(repeating, 3);
}

TEST(PollLoop, PostedWorkRunsOnTheLoopThreadAndCanQuitIt) {
  PollLoop loop;
  const auto loopThread = std::this_thread::get_id();
  std::vector<int> order;
  bool sameThread = true;
  // The worker only posts; `order` and `sameThread` have no lock and rely on the posted work
  // running on the loop's thread. Quit is posted last, so all 100 numbers must be in before Run
  // returns.
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i)
      loop.Post([&, i] {
        sameThread = sameThread && std::this_thread::get_id() == loopThread;
        order.push_back(i);
      });
    loop.Post([&] { loop.Quit(); });
  });
  loop.Run();  // returns only through the posted Quit
  worker.join();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(sameThread);
}

TEST(PollLoop, WorkPostedAfterAQuitWaitsForTheNextRun) {
  PollLoop loop;
  int ran = 0;
  loop.Post([&] { loop.Quit(); });
  // Already queued when Run starts, but behind the Quit, so it must be kept for later rounds
  // rather than run or dropped.
  loop.Post([&] { ++ran; });
  loop.Run();
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(RunUntil(loop, [&] { return ran == 1; }));
}

TEST(PollLoop, ReadableDescriptorsAndSignalsBecomeCallbacks) {
  PollLoop loop;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string received;
  loop.WatchReadable(fds[0], [&] {
    // Reading empties the pipe; unread bytes would keep the descriptor readable.
    char buffer[16];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n > 0) received.append(buffer, n);
  });
  int usr1 = 0;
  loop.WatchSignal(SIGUSR1, [&] { ++usr1; });

  ASSERT_EQ(write(fds[1], "abc", 3), 3);
  ASSERT_TRUE(RunUntil(loop, [&] { return received == "abc"; }));

  std::thread([] { kill(getpid(), SIGUSR1); }).join();
  ASSERT_TRUE(RunUntil(loop, [&] { return usr1 == 1; }));

  loop.Unwatch(fds[0]);
  // This byte stays unread in the pipe; a watch still in place would turn `received` into "abcd".
  ASSERT_EQ(write(fds[1], "d", 1), 1);
  loop.RunOnce(milliseconds(50));
  EXPECT_EQ(received, "abc");
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace quorvane
