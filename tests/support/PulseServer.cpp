#include "support/PulseServer.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quorvane::test {

PulseServer::PulseServer(double toneHz) {
  char folder[] = "/tmp/quorvane-pulse-XXXXXX";  // short: a socket path has 108 bytes at most
  if (!mkdtemp(folder)) throw std::runtime_error("PulseServer: no temporary folder");
  dir_ = folder;
  socket_ = dir_ + "/native";
  const std::string log = dir_ + "/log";
  const std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket_;
  const std::string fifo = dir_ + "/tone";
  const std::string source = "module-pipe-source source_name=tone format=s16le rate=8000 channels=1 file=" + fifo;

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("PulseServer: fork failed");
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed test leaves no server behind
    setenv("HOME", folder, 1);
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("PULSE_RUNTIME_PATH", (dir_ + "/runtime").c_str(), 1);
    setenv("PULSE_STATE_PATH", (dir_ + "/state").c_str(), 1);
    unsetenv("PULSE_SERVER");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    execlp("pulseaudio", "pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--system=false",
           "--use-pid-file=no", "--realtime=no", "--high-priority=no", "--log-target=stderr", "-L", source.c_str(),
           "-L", "module-null-sink sink_name=drain rate=8000 channels=1", "-L",
           "module-loopback source=tone sink=drain", "-L", protocol.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  // The pipe source reads only while something records from it, and a pipe left unread would
  // hold seconds of old tone for the next recording: a loopback into a null sink keeps it read.
  // The socket accepts as soon as its module is loaded, even before the server reads from it, so
  // it comes last, and the pipe must be there too before the server counts as up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Accepting() || !std::filesystem::exists(fifo)) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      const std::string text = Log();
      std::filesystem::remove_all(dir_);
      throw std::runtime_error("PulseServer: pulseaudio ended at start:\n" + text);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      const std::string text = Log();
      Stop();
      throw std::runtime_error("PulseServer: pulseaudio did not come up:\n" + text);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The module made the pipe and keeps it open for reading and writing, so this open never waits.
  const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const std::string text = Log();
    Stop();
    throw std::runtime_error("PulseServer: no pipe source:\n" + text);
  }
  tone_ = std::thread([this, fd, toneHz] { FeedTone(fd, toneHz); });
}

void PulseServer::FeedTone(int fifo, double toneHz) {
  // 20 ms at a time on a fixed schedule: a late wake-up writes the missed chunks at once, so the
  // samples written always match the time passed. A full pipe drops samples rather than block.
  constexpr int Chunk = 160;
  int16_t samples[Chunk];
  uint8_t bytes[2 * Chunk];
  int64_t n = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int64_t chunk = 0; !stopTone_; ++chunk) {
    for (int i = 0; i < Chunk; ++i, ++n)
      samples[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * toneHz * static_cast<double>(n) / 8000));
    for (int i = 0; i < Chunk; ++i) {
      bytes[2 * i] = static_cast<uint8_t>(samples[i]);
      bytes[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(samples[i]) >> 8);
    }
    if (write(fifo, bytes, sizeof bytes) < 0 && errno != EAGAIN) break;
    std::this_thread::sleep_until(start + std::chrono::milliseconds(20 * (chunk + 1)));
  }
  close(fifo);
}

PulseServer::~PulseServer() { Stop(); }

void PulseServer::Stop() {
  stopTone_ = true;
  if (tone_.joinable()) tone_.join();
  if (pid_ > 0) {
    kill(pid_, SIGCONT);
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
  }
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    dir_.clear();
  }
}

bool PulseServer::Accepting() const {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socket_.c_str(), sizeof addr.sun_path - 1);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

void PulseServer::Freeze() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void PulseServer::Thaw() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

void PulseServer::Export() const { setenv("PULSE_SERVER", Address().c_str(), 1); }

std::string PulseServer::Log() const {
  std::ifstream in(dir_ + "/log");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace quorvane::test
