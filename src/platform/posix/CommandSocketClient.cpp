/*
 * Sends one line over a Unix stream socket and returns the line that comes back. Send checks the
 * path, connects and confirms the peer's user before it writes the word; a step that fails there
 * throws with its reason, and SocketHandle closes the socket on the way out.
 */
#include "platform/posix/CommandSocketClient.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quorvane {

namespace {

class SocketHandle {
 public:
  explicit SocketHandle(int fd) : fd_(fd) {}
  ~SocketHandle() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor twice.
  SocketHandle(const SocketHandle&) = delete;
  SocketHandle& operator=(const SocketHandle&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string CommandSocketClient::Send(const std::string& socketPath, const std::string& word) {
  const std::string noBar = "no Quorvane bar is running for this user";
  if (socketPath.empty()) throw std::runtime_error(noBar + " (XDG_RUNTIME_DIR is not set)");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The comparison leaves room for the terminating zero, which the zero-initialised address
  // supplies.
  if (socketPath.size() >= sizeof address.sun_path) throw std::runtime_error("the command socket's path is too long");
  std::memcpy(address.sun_path, socketPath.data(), socketPath.size());

  SocketHandle connection(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (connection.Get() < 0) throw std::runtime_error(std::string("cannot make a socket: ") + std::strerror(errno));
  if (connect(connection.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error(noBar + " (nothing listens at " + socketPath + ": " + std::strerror(errno) + ")");
  // Only a bar of our own user is told anything.
  ucred peer{};
  socklen_t peerSize = sizeof peer;
  if (getsockopt(connection.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != geteuid())
    throw std::runtime_error(socketPath + " belongs to another user");

  // A bar that accepts but then stalls makes a send or recv fail after five seconds rather than
  // hang.
  timeval limit{5, 0};
  setsockopt(connection.Get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(connection.Get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  const std::string line = word + "\n";
  // MSG_NOSIGNAL makes a closed connection an error here instead of a SIGPIPE that would end the
  // process.
  if (send(connection.Get(), line.data(), line.size(), MSG_NOSIGNAL) != ssize_t(line.size()))
    throw std::runtime_error(std::string("the bar did not take the command: ") + std::strerror(errno));
  std::string answer;
  char buffer[32];
  // The answer may come in pieces. The size limit stops a peer that keeps sending without a
  // newline.
  while (answer.find('\n') == std::string::npos && answer.size() < 64) {
    const ssize_t got = recv(connection.Get(), buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    answer.append(buffer, size_t(got));
  }
  const size_t end = answer.find('\n');
  if (end == std::string::npos) throw std::runtime_error("the bar did not answer");
  return answer.substr(0, end);
}

}  // namespace quorvane
