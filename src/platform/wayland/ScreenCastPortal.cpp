#include "platform/wayland/ScreenCastPortal.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <stdexcept>

namespace quorvane {

namespace {

constexpr const char* PortalName = "org.freedesktop.portal.Desktop";
constexpr const char* PortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* ScreenCast = "org.freedesktop.portal.ScreenCast";
constexpr uint32_t MonitorSource = 1;
constexpr uint32_t CursorEmbedded = 2, CursorMetadata = 4;
constexpr uint32_t PersistUntilRevoked = 2;
// The user may take a while in the portal's dialog.
constexpr auto AnswerLimit = std::chrono::seconds(120);

void Check(int r, const std::string& what) {
  if (r < 0) throw std::runtime_error("the screen cast portal: " + what + ": " + std::strerror(-r));
}

class Message {
 public:
  Message() = default;
  explicit Message(sd_bus_message* m) : m_(m) {}
  ~Message() { sd_bus_message_unref(m_); }
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;
  sd_bus_message* Get() const { return m_; }
  sd_bus_message** Out() { return &m_; }

 private:
  sd_bus_message* m_ = nullptr;
};

// One entry of an a{sv} option list.
template <class T>
void AppendOption(sd_bus_message* m, const char* key, const char* type, T value) {
  Check(sd_bus_message_open_container(m, 'e', "sv"), "options");
  Check(sd_bus_message_append(m, "s", key), "options");
  Check(sd_bus_message_open_container(m, 'v', type), "options");
  Check(sd_bus_message_append(m, type, value), "options");
  Check(sd_bus_message_close_container(m), "options");
  Check(sd_bus_message_close_container(m), "options");
}

struct Answer {
  bool done = false;
  uint32_t code = 2;
  Message results;
};

int OnResponse(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* answer = static_cast<Answer*>(userdata);
  answer->done = true;
  if (sd_bus_message_read(m, "u", &answer->code) >= 0) *answer->results.Out() = sd_bus_message_ref(m);
  return 0;
}

// Walks an a{sv} of `m`, calling `onKey` at each key with the variant still to be read; a key it
// does not read is skipped.
void ReadOptions(sd_bus_message* m, const std::function<bool(const std::string&)>& onKey) {
  Check(sd_bus_message_enter_container(m, 'a', "{sv}"), "results");
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    Check(sd_bus_message_read(m, "s", &key), "results");
    if (!onKey(key)) Check(sd_bus_message_skip(m, "v"), "results");
    Check(sd_bus_message_exit_container(m), "results");
  }
  Check(sd_bus_message_exit_container(m), "results");
}

class PortalCall {
 public:
  PortalCall(sd_bus* bus, const char* method) : bus_(bus), method_(method) {
    static int counter = 0;
    token_ = "quorvane" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    const char* unique = nullptr;
    Check(sd_bus_get_unique_name(bus, &unique), "the bus name");
    std::string sender = unique + 1;  // without the colon
    for (char& c : sender) {
      if (c == '.') c = '_';
    }
    requestPath_ = std::string(PortalPath) + "/request/" + sender + "/" + token_;
    // Listening before the call, so that a quick answer is not missed.
    Check(sd_bus_match_signal(bus, &slot_, PortalName, requestPath_.c_str(), "org.freedesktop.portal.Request",
                              "Response", OnResponse, &answer_),
          "watching the answer");
    Check(sd_bus_message_new_method_call(bus, message_.Out(), PortalName, PortalPath, ScreenCast, method), method_);
  }
  ~PortalCall() { sd_bus_slot_unref(slot_); }
  sd_bus_message* Message() { return message_.Get(); }
  const std::string& Token() const { return token_; }

  // Sends the call and waits for the request's answer; the results, positioned at its a{sv}.
  sd_bus_message* Run() {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    quorvane::Message reply;
    const int r = sd_bus_call(bus_, message_.Get(), 0, &error, reply.Out());
    if (r < 0) {
      const std::string text = error.message ? error.message : std::strerror(-r);
      sd_bus_error_free(&error);
      throw std::runtime_error(std::string("the screen cast portal refused ") + method_ + ": " + text);
    }
    const auto end = std::chrono::steady_clock::now() + AnswerLimit;
    while (!answer_.done) {
      const int processed = sd_bus_process(bus_, nullptr);
      Check(processed, "the session bus");
      if (processed > 0) continue;
      if (std::chrono::steady_clock::now() > end)
        throw std::runtime_error(std::string("the screen cast portal did not answer ") + method_);
      Check(sd_bus_wait(bus_, 500000), "the session bus");
    }
    if (answer_.code == 1) throw std::runtime_error("the screen cast was cancelled in the portal's dialog");
    if (answer_.code != 0 || !answer_.results.Get())
      throw std::runtime_error(std::string("the screen cast portal failed at ") + method_);
    return answer_.results.Get();
  }

 private:
  sd_bus* bus_;
  const char* method_;
  std::string token_, requestPath_;
  sd_bus_slot* slot_ = nullptr;
  quorvane::Message message_;
  Answer answer_;
};

}  // namespace

ScreenCastPortal::ScreenCastPortal(const std::string& restoreToken) {
  Check(sd_bus_open_user(&bus_), "no session bus");
  try {
    uint32_t cursorModes = 0;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    if (sd_bus_get_property_trivial(bus_, PortalName, PortalPath, ScreenCast, "AvailableCursorModes", &error, 'u',
                                    &cursorModes) < 0) {
      const std::string text = error.message ? error.message : "not there";
      sd_bus_error_free(&error);
      throw std::runtime_error("no screen cast portal on the session bus (" + text + ")");
    }
    cursorMetadata_ = (cursorModes & CursorMetadata) != 0;

    {
      PortalCall call(bus_, "CreateSession");
      sd_bus_message* m = call.Message();
      Check(sd_bus_message_open_container(m, 'a', "{sv}"), "options");
      AppendOption(m, "handle_token", "s", call.Token().c_str());
      AppendOption(m, "session_handle_token", "s", call.Token().c_str());
      Check(sd_bus_message_close_container(m), "options");
      sd_bus_message* results = call.Run();
      ReadOptions(results, [&](const std::string& key) {
        if (key != "session_handle") return false;
        const char* handle = nullptr;
        Check(sd_bus_message_read(results, "v", "s", &handle), "the session");
        session_ = handle;
        return true;
      });
      if (session_.empty()) throw std::runtime_error("the screen cast portal gave no session");
    }
    {
      PortalCall call(bus_, "SelectSources");
      sd_bus_message* m = call.Message();
      Check(sd_bus_message_append(m, "o", session_.c_str()), "options");
      Check(sd_bus_message_open_container(m, 'a', "{sv}"), "options");
      AppendOption(m, "handle_token", "s", call.Token().c_str());
      AppendOption(m, "types", "u", MonitorSource);
      AppendOption(m, "multiple", "b", 0);
      AppendOption(m, "cursor_mode", "u", cursorMetadata_ ? CursorMetadata : CursorEmbedded);
      AppendOption(m, "persist_mode", "u", PersistUntilRevoked);
      if (!restoreToken.empty()) AppendOption(m, "restore_token", "s", restoreToken.c_str());
      Check(sd_bus_message_close_container(m), "options");
      call.Run();
    }
    {
      PortalCall call(bus_, "Start");
      sd_bus_message* m = call.Message();
      Check(sd_bus_message_append(m, "os", session_.c_str(), ""), "options");
      Check(sd_bus_message_open_container(m, 'a', "{sv}"), "options");
      AppendOption(m, "handle_token", "s", call.Token().c_str());
      Check(sd_bus_message_close_container(m), "options");
      sd_bus_message* results = call.Run();
      bool haveStream = false;
      ReadOptions(results, [&](const std::string& key) {
        if (key == "restore_token") {
          const char* token = nullptr;
          Check(sd_bus_message_read(results, "v", "s", &token), "the restore token");
          restoreToken_ = token;
          return true;
        }
        if (key != "streams") return false;
        Check(sd_bus_message_enter_container(results, 'v', "a(ua{sv})"), "the streams");
        Check(sd_bus_message_enter_container(results, 'a', "(ua{sv})"), "the streams");
        while (sd_bus_message_enter_container(results, 'r', "ua{sv}") > 0) {
          uint32_t node = 0;
          Check(sd_bus_message_read(results, "u", &node), "the streams");
          Check(sd_bus_message_skip(results, "a{sv}"), "the streams");
          Check(sd_bus_message_exit_container(results), "the streams");
          if (!haveStream) nodeId_ = node, haveStream = true;  // one monitor was asked for
        }
        Check(sd_bus_message_exit_container(results), "the streams");
        Check(sd_bus_message_exit_container(results), "the streams");
        return true;
      });
      if (!haveStream) throw std::runtime_error("the screen cast portal started no stream");
    }
    {
      Message call, reply;
      Check(sd_bus_message_new_method_call(bus_, call.Out(), PortalName, PortalPath, ScreenCast, "OpenPipeWireRemote"),
            "OpenPipeWireRemote");
      Check(sd_bus_message_append(call.Get(), "oa{sv}", session_.c_str(), 0), "OpenPipeWireRemote");
      sd_bus_error error2 = SD_BUS_ERROR_NULL;
      const int r = sd_bus_call(bus_, call.Get(), 0, &error2, reply.Out());
      sd_bus_error_free(&error2);
      Check(r, "OpenPipeWireRemote");
      int fd = -1;
      Check(sd_bus_message_read(reply.Get(), "h", &fd), "OpenPipeWireRemote");
      // The descriptor belongs to the reply: a copy of our own.
      pipewireFd_ = fcntl(fd, F_DUPFD_CLOEXEC, 3);
      if (pipewireFd_ < 0) throw std::runtime_error("the screen cast portal: cannot keep the PipeWire descriptor");
    }
  } catch (...) {
    Release();
    throw;
  }
}

ScreenCastPortal::~ScreenCastPortal() { Release(); }

void ScreenCastPortal::Release() {
  if (pipewireFd_ >= 0) close(pipewireFd_);
  pipewireFd_ = -1;
  if (bus_ && !session_.empty()) {
    sd_bus_call_method(bus_, PortalName, session_.c_str(), "org.freedesktop.portal.Session", "Close", nullptr, nullptr,
                       "");
  }
  session_.clear();
  sd_bus_flush_close_unref(bus_);
  bus_ = nullptr;
}

int ScreenCastPortal::TakePipeWireFd() {
  const int fd = pipewireFd_;
  pipewireFd_ = -1;
  return fd;
}

}  // namespace quorvane
