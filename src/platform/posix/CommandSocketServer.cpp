#include "platform/posix/CommandSocketServer.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace quorvane {

namespace {

std::runtime_error SystemError(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

// The folder must be ours and closed to everyone else, or another user could swap the socket.
void PrepareFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw SystemError("cannot make " + folder);
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) throw SystemError("cannot look at " + folder);
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0)
    throw std::runtime_error(folder + " is not a folder only this user can enter");
}

bool SomeoneListens(const sockaddr_un& address) {
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const bool listens = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return listens;
}

}  // namespace

std::string CommandSocketServer::DefaultPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return "";
  return std::string(runtime) + "/quorvane/command";
}

CommandSocketServer::CommandSocketServer(std::string socketPath) : path_(std::move(socketPath)) {
  if (path_.empty()) throw std::runtime_error("XDG_RUNTIME_DIR is not set: quorvane --command cannot reach this bar");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path_.size() >= sizeof address.sun_path)
    throw std::runtime_error("the command socket's path is too long: " + path_);
  std::memcpy(address.sun_path, path_.data(), path_.size());
  PrepareFolder(std::filesystem::path(path_).parent_path().string());

  struct stat info {};
  if (lstat(path_.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) throw std::runtime_error(path_ + " exists and is no socket");
    if (SomeoneListens(address)) throw std::runtime_error("another Quorvane bar already takes commands at " + path_);
    unlink(path_.c_str());  // left behind by a bar that did not end cleanly
  }
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener_ < 0) throw SystemError("cannot make the command socket");
  if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      chmod(path_.c_str(), 0600) != 0 || listen(listener_, 4) != 0) {
    const std::runtime_error error = SystemError("cannot listen at " + path_);
    close(listener_);
    unlink(path_.c_str());
    throw error;
  }
}

CommandSocketServer::~CommandSocketServer() {
  close(listener_);
  unlink(path_.c_str());
}

void CommandSocketServer::AcceptPending(const WordHandler& handler) {
  for (;;) {
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN: nobody else waits
    }
    Answer(connection, handler);
    close(connection);
  }
}

void CommandSocketServer::Answer(int connection, const WordHandler& handler) {
  ucred peer{};
  socklen_t peerSize = sizeof peer;
  if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != geteuid()) return;

  // The accepted socket is blocking; a caller that says nothing is dropped after a second.
  timeval limit{1, 0};
  setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  std::string line;
  char buffer[32];
  while (line.find('\n') == std::string::npos && line.size() <= 16) {
    const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    line.append(buffer, size_t(got));
  }
  const size_t end = line.find('\n');
  const bool taken = end != std::string::npos && end <= 16 && handler(line.substr(0, end));
  const char* answer = taken ? "ok\n" : "refused\n";
  send(connection, answer, std::strlen(answer), MSG_NOSIGNAL);
}

}  // namespace quorvane
