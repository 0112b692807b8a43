#pragma once
// A private PulseAudio server for one test process: its own runtime folder and socket under /tmp,
// so tests run side by side (also as root, as in CI) without touching a desktop's server.
#include <string>
#include <sys/types.h>

namespace quorvane::test {

class PulseServer {
 public:
  // The server's only source, which is therefore its default: a module with its arguments.
  static constexpr const char* Sine440 = "module-sine-source source_name=sine frequency=440 rate=8000";

  // Starts the server and waits until it accepts clients; throws std::runtime_error with the
  // server's log when it does not come up.
  explicit PulseServer(const std::string& sourceModule = Sine440);
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // For PULSE_SERVER: "unix:<folder>/native".
  std::string Address() const { return "unix:" + socket_; }
  // Points this process's PulseAudio clients at the server.
  void Export() const;
  std::string Log() const;

 private:
  bool Accepting() const;
  void Stop();

  std::string dir_;
  std::string socket_;
  pid_t pid_ = -1;
};

}  // namespace quorvane::test
