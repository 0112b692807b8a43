// The local socket of `quorvane --command`: a word goes through and is answered, the socket and
// its folder are the user's alone, callers of another uid and foreign words are refused.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/posix/CommandSocketClient.h"
#include "platform/posix/CommandSocketServer.h"
#include "support/TempDir.h"

namespace quorvane {
namespace {

using test::TempDir;

// Serves callers on a thread of its own until stopped, remembering the words it took.
class ServingThread {
 public:
  explicit ServingThread(CommandSocketServer& server)
      : thread_([this, &server] {
          while (!stop_) {
            pollfd p{server.FileDescriptor(), POLLIN, 0};
            if (poll(&p, 1, 20) > 0)
              server.AcceptPending([this](const std::string& word) {
                taken_.push_back(word);
                return word == "start" || word == "stop";
              });
          }
        }) {}
  ~ServingThread() {
    stop_ = true;
    thread_.join();
  }
  std::vector<std::string> Taken() {
    stop_ = true;
    thread_.join();
    stop_ = false;
    thread_ = std::thread([] {});
    return taken_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::string> taken_;
  std::thread thread_;
};

// What the server answers to raw bytes, as any process of ours could send them.
std::string RawExchange(const std::string& path, const std::string& bytes) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return "<no connection>";
  }
  send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  shutdown(fd, SHUT_WR);
  std::string answer;
  char buffer[64];
  ssize_t got;
  while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, size_t(got));
  close(fd);
  return answer;
}

// A caller connected without blocking, that has said nothing yet; -1 when it cannot connect.
int SilentCaller(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// What a caller has heard: "" while nothing came, "<closed>" when dropped without an answer.
std::string Heard(int fd) {
  char buffer[64];
  const ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (got == 0) return "<closed>";
  return got < 0 ? "" : std::string(buffer, size_t(got));
}

// Callers that connect and say nothing are held without holding the loop: the server answers
// others meanwhile, keeps at most MaxClients (dropping the oldest) and drops each at its time-out;
// a crowd of callers is queued by the listener rather than refused.
TEST(CommandSocketTest, SilentCallersNeitherHoldTheLoopNorKeepOthersOut) {
  TempDir dir;
  const std::string path = dir / "quorvane/command";
  CommandSocketServer server(path);
  std::vector<std::string> taken;
  const auto serveOnce = [&] {
    pollfd p{server.FileDescriptor(), POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 10000), 0) << "the server's descriptor never became readable";
    server.AcceptPending([&](const std::string& word) {
      taken.push_back(word);
      return true;
    });
  };
  std::vector<int> silent;
  for (int i = 0; i < 12; ++i) silent.push_back(SilentCaller(path));
  ASSERT_EQ(std::count(silent.begin(), silent.end(), -1), 0);
  serveOnce();
  for (const int fd : silent) EXPECT_EQ(Heard(fd), "") << "a silent caller was answered or dropped at once";

  const int speaker = SilentCaller(path);
  ASSERT_GE(speaker, 0);
  ASSERT_EQ(send(speaker, "start\n", 6, MSG_NOSIGNAL), 6);
  while (Heard(speaker).empty() && taken.empty()) serveOnce();
  EXPECT_EQ(taken, std::vector<std::string>{"start"});
  close(speaker);
  for (const int fd : silent) EXPECT_EQ(Heard(fd), "") << "the silent callers wait on";

  // Seven more: the three oldest make room.
  const int extra = CommandSocketServer::MaxClients - 12 + 3;
  for (int i = 0; i < extra; ++i) silent.push_back(SilentCaller(path));
  serveOnce();
  for (size_t i = 0; i < silent.size(); ++i) EXPECT_EQ(Heard(silent[i]), i < 3 ? "<closed>" : "") << i;
  // The time-out drops the rest, answered with nothing.
  while (Heard(silent.back()) != "<closed>") serveOnce();
  for (size_t i = 3; i < silent.size(); ++i) EXPECT_EQ(Heard(silent[i]), "<closed>") << i;
  for (const int fd : silent) close(fd);

  // Forty callers at once wait in the listener's queue.
  std::vector<int> crowd;
  for (int i = 0; i < 40; ++i) crowd.push_back(SilentCaller(path));
  EXPECT_EQ(std::count(crowd.begin(), crowd.end(), -1), 0);
  for (const int fd : crowd) close(fd);
}

TEST(CommandSocketTest, AWordIsAnsweredAndForeignWordsAreRefused) {
  TempDir dir;
  const std::string path = dir / "quorvane/command";
  CommandSocketServer server(path);
  {
    ServingThread serving(server);
    EXPECT_EQ(CommandSocketClient::Send(path, "start"), "ok");
    EXPECT_EQ(CommandSocketClient::Send(path, "record"), "refused");
    EXPECT_EQ(RawExchange(path, "stop\n"), "ok\n");
    EXPECT_EQ(RawExchange(path, "stop"), "refused\n") << "a word without its newline";
    EXPECT_EQ(RawExchange(path, std::string(4096, 'x') + "\n"), "refused\n") << "an endless line";
    EXPECT_EQ((serving.Taken()), (std::vector<std::string>{"start", "record", "stop"}));
  }
}

TEST(CommandSocketTest, TheSocketAndItsFolderAreTheUsersAlone) {
  TempDir dir;
  const std::string folder = dir / "quorvane";
  CommandSocketServer server(folder + "/command");
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat(server.Path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(CommandSocketTest, AnOpenOrForeignFolderIsRefused) {
  TempDir dir;
  struct Row {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const std::vector<Row> rows = {
      {"open to the group", [](const std::string& f) { mkdir(f.c_str(), 0750); }},
      {"open to all", [](const std::string& f) { mkdir(f.c_str(), 0777), chmod(f.c_str(), 0777); }},
      {"a symbolic link",
       [&](const std::string& f) { mkdir((f + "-real").c_str(), 0700), symlink((f + "-real").c_str(), f.c_str()); }},
      {"a file", [](const std::string& f) { test::WriteAll(f, {1}); }},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = dir / ("f" + std::to_string(n++));
    row.make(folder);
    EXPECT_THROW(CommandSocketServer(folder + "/command"), std::runtime_error);
  }
  if (geteuid() == 0) {
    const std::string folder = dir / "other";
    mkdir(folder.c_str(), 0700);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_THROW(CommandSocketServer(folder + "/command"), std::runtime_error) << "another user's folder";
  }
}

TEST(CommandSocketTest, ASecondBarIsRefusedAndAStaleSocketIsReplaced) {
  TempDir dir;
  const std::string path = dir / "quorvane/command";
  {
    auto first = std::make_unique<CommandSocketServer>(path);
    EXPECT_THROW(CommandSocketServer second(path), std::runtime_error);
    EXPECT_TRUE(std::filesystem::exists(path)) << "the first bar keeps its socket";
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(path)) << "a clean end removes it";
  }
  // A bar that was killed leaves a socket nobody listens at.
  {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
  }
  CommandSocketServer server(path);
  ServingThread serving(server);
  EXPECT_EQ(CommandSocketClient::Send(path, "stop"), "ok");
}

TEST(CommandSocketTest, WithoutABarTheClientSaysSo) {
  TempDir dir;
  for (const std::string& path : {dir / "quorvane/command", std::string()}) {
    try {
      CommandSocketClient::Send(path, "stop");
      ADD_FAILURE() << "sent to nobody";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("no Quorvane bar is running"), std::string::npos) << e.what();
    }
  }
}

TEST(CommandSocketTest, ACallerOfAnotherUserIsNotAnswered) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDir dir;
  const std::string folder = dir / "quorvane";
  const std::string path = folder + "/command";
  CommandSocketServer server(path);
  ServingThread serving(server);
  // Open the way on purpose, so that only the uid check stands between the caller and the bar.
  chmod(dir.Path().c_str(), 0711);
  chmod(folder.c_str(), 0711);
  chmod(path.c_str(), 0666);
  const pid_t child = fork();
  if (child == 0) {
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(3);
    const std::string answer = RawExchange(path, "stop\n");
    _exit(answer == "" ? 0 : answer == "<no connection>" ? 4 : 5);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not change user, 4: no connection, 5: answered";
  EXPECT_TRUE(serving.Taken().empty());
}

}  // namespace
}  // namespace quorvane
