#pragma once
// The running bar's end of `quorvane --command`: a local stream socket in a folder of the
// user's runtime directory. Only the user can reach it: the folder is 0700 and must be the
// user's own, the socket is 0600, and every caller's uid is checked against ours (SO_PEERCRED).
// A caller sends one word and a newline; it hears "ok" or "refused".
#include <functional>
#include <string>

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

  // Readable when a caller waits.
  int FileDescriptor() const { return listener_; }
  const std::string& Path() const { return path_; }

  // Answers every caller that waits now; never blocks for long (a caller has one second to say
  // its word).
  void AcceptPending(const WordHandler& handler);

 private:
  void Answer(int connection, const WordHandler& handler);

  std::string path_;
  int listener_ = -1;
};

}  // namespace quorvane
