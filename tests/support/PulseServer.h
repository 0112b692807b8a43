#pragma once
// A private PulseAudio server for one test process: its own runtime folder and socket under /tmp,
// so tests run side by side (also as root, as in CI) without touching a desktop's server.
#include <sys/types.h>
#include <atomic>
#include <string>
#include <thread>

namespace quorvane::test {

// The server's only source, and so its default, is a pipe that a thread of the test process feeds
// with a tone of known frequency at exactly 8000 samples a second of wall-clock time. (The sine
// source module renders up to two seconds ahead of time, so recorded lengths would not match.)
class PulseServer {
 public:
  // Starts the server and the tone and waits until the server accepts clients; throws
  // std::runtime_error with the server's log when it does not come up.
  explicit PulseServer(double toneHz = 440);
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // For PULSE_SERVER: "unix:<folder>/native".
  std::string Address() const { return "unix:" + socket_; }
  // Points this process's PulseAudio clients at the server.
  void Export() const;
  std::string Log() const;
  // Stops the server's process where it is (SIGSTOP), as a hung server would be, and lets it go on.
  void Freeze();
  void Thaw();

 private:
  bool Accepting() const;
  void Stop();
  void FeedTone(int fifo, double toneHz);

  std::string dir_;
  std::string socket_;
  pid_t pid_ = -1;
  std::atomic<bool> stopTone_{false};
  std::thread tone_;
};

}  // namespace quorvane::test
