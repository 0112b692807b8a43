#include "PulseServer.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quorvane::test {

PulseServer::PulseServer(const std::string& sourceModule) {
  char folder[] = "/tmp/quorvane-pulse-XXXXXX";  // short: a socket path has 108 bytes at most
  if (!mkdtemp(folder)) throw std::runtime_error("PulseServer: no temporary folder");
  dir_ = folder;
  socket_ = dir_ + "/native";
  const std::string log = dir_ + "/log";
  const std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket_;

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
           "--use-pid-file=no", "--realtime=no", "--high-priority=no", "--log-target=stderr",
           "-L", protocol.c_str(), "-L", sourceModule.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  // Modules given with -L load before the server reads from its socket, so a client that
  // connects once the socket accepts finds the source there.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Accepting()) {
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
}

PulseServer::~PulseServer() { Stop(); }

void PulseServer::Stop() {
  if (pid_ > 0) {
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

void PulseServer::Export() const { setenv("PULSE_SERVER", Address().c_str(), 1); }

std::string PulseServer::Log() const {
  std::ifstream in(dir_ + "/log");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace quorvane::test
