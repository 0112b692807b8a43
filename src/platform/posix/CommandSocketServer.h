#pragma once
// The running bar's end of `quorvane --command`: a local stream socket in a folder of the
// user's runtime directory. Only the user can reach it: the folder is 0700 and must be the
// user's own, the socket is 0600, and every caller's uid is checked against ours (SO_PEERCRED).
// A caller sends one word and a newline; it hears "ok" or "refused".
//
// Callers are read without ever blocking the bar's event loop: the listener, every caller held
// and a timer for the oldest caller's time-out sit in one epoll set, whose descriptor is the one
// the loop watches. A caller that says nothing is dropped after ClientTimeoutMs; at most
// MaxClients are held at once (the oldest makes room for a new one).
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace quorvane {

class CommandSocketServer final {
 public:
  // Decides on one word: true when it was taken (the bar then acts on it later).
  using WordHandler = std::function<bool(const std::string& word)>;

  // Listens at `socketPath`, making its folder if need be. Throws std::runtime_error when the
  // folder is not safe, another bar already listens there, or the socket cannot be made.
  explicit CommandSocketServer(std::string socketPath);
  ~CommandSocketServer();
  CommandSocketServer(const CommandSocketServer&) = delete;
  CommandSocketServer& operator=(const CommandSocketServer&) = delete;

  // $XDG_RUNTIME_DIR/quorvane/command; "" when the variable is not set.
  static std::string DefaultPath();

  static constexpr int MaxClients = 16;
  static constexpr int ClientTimeoutMs = 1000;

  // Readable when a caller waits, says something or times out.
  int FileDescriptor() const { return epoll_; }
  const std::string& Path() const { return path_; }

  // Takes new callers, reads what callers said, answers those whose word is complete and drops
  // those whose time is up; never blocks.
  void AcceptPending(const WordHandler& handler);

 private:
  struct Client {
    int fd;
    std::string line;
    std::chrono::steady_clock::time_point deadline;
  };
  void Accept();
  // False when the caller is done with (answered or gone).
  bool Read(Client& client, const WordHandler& handler);
  void Drop(size_t index);
  void ArmTimer();

  std::string path_;
  int listener_ = -1;
  int epoll_ = -1;
  int timer_ = -1;
  std::vector<Client> clients_;  // oldest first
};

}  // namespace quorvane
