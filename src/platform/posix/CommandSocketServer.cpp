/*
 * Takes one-word commands over a Unix socket and answers each with ok or refused, without
 * blocking. The constructor prepares the folder, the listening socket, a timer and an epoll set
 * that watches both. Each AcceptPending call makes one pass: it serves ready clients, accepts new
 * ones, drops those past their deadline and arms the timer for the earliest deadline left. Read
 * returns false once a client has been answered, and the pass then calls Drop. The timer makes
 * epoll_ readable when a deadline falls due, even if no client sends anything.
 */
#include "platform/posix/CommandSocketServer.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace quorvane {

namespace {

// Reads errno, so it has to come directly after the call that failed.
std::runtime_error SystemError(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

// The folder must be ours and closed to everyone else, or another user could swap the socket.
void PrepareFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw SystemError("cannot make " + folder);
  struct stat info {};
  // lstat does not follow a symbolic link, so a link in the folder's place fails the directory
  // test below.
  if (lstat(folder.c_str(), &info) != 0) throw SystemError("cannot look at " + folder);
  // An existing folder has to pass as well. Mode 0700 leaves nothing under the mask 077, while
  // 0750 leaves 050 and is refused.
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0)
    throw std::runtime_error(folder + " is not a folder only this user can enter");
}

void Watch(int epoll, int fd) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = fd;
  if (epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) != 0) throw SystemError("cannot watch the command socket");
}

// A socket file whose process has ended still exists but refuses connections, so connecting tells
// the two cases apart. A running bar sees this probe as a caller that leaves without a word and
// does not call its handler for it.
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
    // Only a socket is ever removed from this path; a file of another kind is left alone and
    // reported.
    if (!S_ISSOCK(info.st_mode)) throw std::runtime_error(path_ + " exists and is no socket");
    if (SomeoneListens(address)) throw std::runtime_error("another Quorvane bar already takes commands at " + path_);
    unlink(path_.c_str());  // left behind by a bar that did not end cleanly
  }
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener_ < 0) throw SystemError("cannot make the command socket");
  if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      chmod(path_.c_str(), 0600) != 0 || listen(listener_, SOMAXCONN) != 0) {
    // The message is built first, because close and unlink may change errno.
    const std::runtime_error error = SystemError("cannot listen at " + path_);
    close(listener_);
    unlink(path_.c_str());
    throw error;
  }
  // The destructor does not run when a constructor throws, so everything opened so far is released
  // here. Both descriptors are assigned before the first throw, which lets the handler test them.
  try {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    timer_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (epoll_ < 0 || timer_ < 0) throw SystemError("cannot watch the command socket");
    Watch(epoll_, listener_);
    Watch(epoll_, timer_);
  } catch (...) {
    if (epoll_ >= 0) close(epoll_);
    if (timer_ >= 0) close(timer_);
    close(listener_);
    unlink(path_.c_str());
    throw;
  }
}

CommandSocketServer::~CommandSocketServer() {
  for (const Client& c : clients_) close(c.fd);
  close(timer_);
  close(epoll_);
  close(listener_);
  unlink(path_.c_str());
}

void CommandSocketServer::AcceptPending(const WordHandler& handler) {
  // The array has room for all clients plus the listener and the timer, so one call can report
  // everything that is ready. The timeout of 0 makes it return at once.
  epoll_event events[MaxClients + 2];
  const int n = epoll_wait(epoll_, events, MaxClients + 2, 0);
  bool newcomers = false;
  for (int e = 0; e < n; ++e) {
    const int fd = events[e].data.fd;
    if (fd == listener_) {
      newcomers = true;
    } else if (fd == timer_) {
      uint64_t expirations = 0;
      // The expiry has to be read away, or epoll would go on reporting the timer as ready.
      [[maybe_unused]] const ssize_t got = read(timer_, &expirations, sizeof expirations);
    } else {
      // The client is looked up by descriptor because an earlier Drop in this loop may have
      // shifted the indices.
      for (size_t i = 0; i < clients_.size(); ++i)
        if (clients_[i].fd == fd) {
          if (!Read(clients_[i], handler)) Drop(i);
          break;
        }
    }
  }
  // Accepting waits until the events are handled. It may close a client and get the same
  // descriptor number for a new one, which a later event of this batch would then be matched with.
  if (newcomers) Accept();
  // Callers that arrived with their word already sent are answered now.
  for (size_t i = clients_.size(); i-- > 0;)
    if (clients_[i].line.empty() && !Read(clients_[i], handler)) Drop(i);
  const auto now = std::chrono::steady_clock::now();
  // Going backwards, the erase in Drop shifts only entries that were already visited.
  for (size_t i = clients_.size(); i-- > 0;)
    if (clients_[i].deadline <= now) Drop(i);
  ArmTimer();
}

void CommandSocketServer::Accept() {
  for (;;) {
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) {
      // A caller that gave up before being accepted does not end the loop, as others may be
      // waiting behind it.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN: nobody else waits
    }
    ucred peer{};
    socklen_t peerSize = sizeof peer;
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != geteuid()) {
      close(connection);
      continue;
    }
    // New clients are appended, so index 0 is the one that has waited longest, and it makes way
    // for the newcomer.
    if (clients_.size() >= static_cast<size_t>(MaxClients)) Drop(0);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = connection;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, connection, &event) != 0) {
      close(connection);
      continue;
    }
    clients_.push_back({connection, {}, std::chrono::steady_clock::now() + std::chrono::milliseconds(ClientTimeoutMs)});
  }
}

bool CommandSocketServer::Read(Client& client, const WordHandler& handler) {
  char buffer[32];
  // Up to 16 characters may precede the newline. At exactly 16 bytes reading goes on, since the
  // newline may still follow; 17 or more without one end the loop and are refused.
  while (client.line.find('\n') == std::string::npos && client.line.size() <= 16) {
    const ssize_t got = recv(client.fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;  // more may come
    if (got <= 0) break;  // the caller has ended its side: answered as it stands
    client.line.append(buffer, size_t(got));
  }
  const size_t end = client.line.find('\n');
  // The handler sees only a complete word within the limit, without its newline, and its false
  // also means refused. Anything after the first newline is ignored.
  const bool taken = end != std::string::npos && end <= 16 && handler(client.line.substr(0, end));
  const char* answer = taken ? "ok\n" : "refused\n";
  // The result is not needed, for the client is dropped either way; the flags keep a vanished or
  // slow one from raising SIGPIPE or blocking the pass.
  send(client.fd, answer, std::strlen(answer), MSG_NOSIGNAL | MSG_DONTWAIT);
  return false;
}

void CommandSocketServer::Drop(size_t index) {
  epoll_ctl(epoll_, EPOLL_CTL_DEL, clients_[index].fd, nullptr);
  close(clients_[index].fd);
  clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(index));
}

void CommandSocketServer::ArmTimer() {
  itimerspec when{};
  if (!clients_.empty()) {
    auto first = clients_.front().deadline;
    for (const Client& c : clients_) first = std::min(first, c.deadline);
    // A deadline that has just passed would give zero, which disarms the timer, or a negative
    // time, which is invalid; 1 ms makes it fire soon instead. With 2.5 seconds left, the fields
    // become 2 and 500000000.
    const auto left =
        std::max<std::chrono::nanoseconds>(first - std::chrono::steady_clock::now(), std::chrono::milliseconds(1));
    when.it_value.tv_sec = static_cast<time_t>(left.count() / 1000000000);
    when.it_value.tv_nsec = static_cast<long>(left.count() % 1000000000);
  }
  timerfd_settime(timer_, 0, &when, nullptr);  // all zero: disarmed
}

}  // namespace quorvane
