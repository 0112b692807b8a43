/*
 * Starts a program with fork and execv, its stdin and stdout tied to pipes that the test writes
 * and reads. ReadLine and Wait are bounded by a timeout, so a silent or hanging child cannot block
 * a test for good. The exit status is kept once collected, because a process can be reaped only
 * once.
 */
#pragma once
// A program started by a test, with its stdin and stdout as pipes; killed if still running when
// the test ends.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorvane::test {

class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> argv, const std::string& workDir = "") {
    int in[2], out[2];
    // Close-on-exec keeps the pipe ends out of the started program; the copies dup2 makes as 0 and
    // 1 do not inherit the flag and survive.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(127);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      // execv does not search PATH, so argv[0] must be a path. It returns only on failure, which
      // becomes exit status 127.
      execv(args[0], args.data());
      _exit(127);
    }
    close(in[0]);
    // While the parent held this write end, reading would never see end of file after the child
    // exits.
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~ChildProcess() {
    if (stdin_ >= 0) close(stdin_);
    if (!status_) {
      // Skipped once the status is known, since the process id may by then belong to another
      // process.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(stdout_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void Write(const std::string& text) {
    if (write(stdin_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      throw std::runtime_error("cannot write to the child");
  }
  // The next line of output, without its newline; nothing when none comes within `timeout`.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (const size_t nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{stdout_, POLLIN, 0};
      // On a timeout or an interrupting signal the loop goes round again, and the deadline above
      // decides.
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[256];
      const ssize_t n = read(stdout_, chunk, sizeof chunk);
      // End of file; an unfinished last line stays in the buffer and is not returned.
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, n);
    }
  }
  void Signal(int signo) { kill(pid_, signo); }
  // The exit status (as from waitpid), or nothing when it has not ended within `timeout`.
  std::optional<int> Wait(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        break;
      }
      if (std::chrono::steady_clock::now() > end) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
  }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1;
  std::string buffer_;
  std::optional<int> status_;
};

}  // namespace quorvane::test
