/*
 * Negotiates a screen cast over the session bus, ending with a PipeWire descriptor and the node id
 * of one stream. The constructor does it all and blocks meanwhile: it reads what the portal
 * offers, creates a session, selects sources, starts the cast and opens the PipeWire remote, the
 * later calls naming the session handle that the first returned. The bus connection then stays
 * open, because the session is closed through it at the end.
 */
#include "platform/wayland/ScreenCastPortal.h"

#include "platform/wayland/PortalRequest.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace quorvane {

namespace {

constexpr const char* PortalName = PortalRequest::Service;
constexpr const char* PortalPath = PortalRequest::Object;
constexpr const char* ScreenCast = "org.freedesktop.portal.ScreenCast";
constexpr uint32_t MonitorSource = 1, WindowSource = 2;
// Both are bits in the portal's AvailableCursorModes, but the cursor_mode option takes just one of
// them.
constexpr uint32_t CursorEmbedded = 2, CursorMetadata = 4;
constexpr uint32_t PersistUntilRevoked = 2;
// The user may take a while in the portal's dialog.
constexpr auto AnswerLimit = std::chrono::seconds(120);
constexpr const char* StillWaiting =
    "the screen cast portal has not answered in 120 s: its dialog may be waiting for your answer (still waiting)";
constexpr const char* PortalError = "the screen cast portal";

// sd-bus calls return a negative errno on failure, hence the sign change: -2 is reported with the
// text for errno 2, "No such file or directory".
void Check(int r, const std::string& what) {
  if (r < 0) throw std::runtime_error(std::string(PortalError) + ": " + what + ": " + std::strerror(-r));
}

// Owns one reference to a message and drops it on every way out, including a throw from Check.
// Out() is for a holder that is still empty: writing over a held pointer would leak its message.
class Message {
 public:
  Message() = default;
  ~Message() { sd_bus_message_unref(m_); }
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;
  sd_bus_message* Get() const { return m_; }
  sd_bus_message** Out() { return &m_; }

 private:
  sd_bus_message* m_ = nullptr;
};

}  // namespace

ScreenCastPortal::ScreenCastPortal(const std::string& restoreToken, std::function<void(const std::string&)> say) {
  Check(sd_bus_open_user(&bus_), "no session bus");
  try {
    uint32_t cursorModes = 0;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    if (sd_bus_get_property_trivial(bus_, PortalName, PortalPath, ScreenCast, "AvailableCursorModes", &error, 'u',
                                    &cursorModes) < 0) {
      // The text is copied first, since freeing the error also frees its message.
      const std::string text = error.message ? error.message : "not there";
      sd_bus_error_free(&error);
      throw std::runtime_error("no screen cast portal on the session bus (" + text + ")");
    }
    // Modes of 7 contain bit 4 and give metadata; modes of 3 do not, and the pointer is drawn into
    // the picture.
    cursorMetadata_ = (cursorModes & CursorMetadata) != 0;
    // The picker offers windows too where the portal can cast them; an older portal without the
    // property casts monitors only.
    uint32_t sourceTypes = MonitorSource;
    if (sd_bus_get_property_trivial(bus_, PortalName, PortalPath, ScreenCast, "AvailableSourceTypes", nullptr, 'u',
                                    &sourceTypes) < 0)
      sourceTypes = MonitorSource;
    // Monitors are always asked for and windows only if offered; other bits are dropped. An answer
    // of 7 becomes 1 | (7 & 2) = 3, and 1 stays 1.
    offered_ = MonitorSource | (sourceTypes & WindowSource);
    // The steps that may show a dialog wait for its answer rather than close the session under it.
    const auto onLate = [&] {
      if (say) say(StillWaiting);
    };

    {
      PortalRequest call(bus_, ScreenCast, "CreateSession", PortalError);
      sd_bus_message* m = call.Call();
      Check(sd_bus_message_open_container(m, 'a', "{sv}"), "options");
      PortalRequest::AppendOption(m, "handle_token", "s", call.Token().c_str());
      // One token can serve twice, as the portal keeps requests and sessions under different
      // object paths.
      PortalRequest::AppendOption(m, "session_handle_token", "s", call.Token().c_str());
      Check(sd_bus_message_close_container(m), "options");
      // No onLate here, so a portal that stays silent for the whole limit makes this step throw.
      sd_bus_message* results = call.Run(AnswerLimit);
      // The callback reads from the same message that ReadOptions is walking. It must consume the
      // variant before returning true, or the walk would continue from the wrong place.
      PortalRequest::ReadOptions(results, [&](const std::string& key) {
        if (key != "session_handle") return false;
        session_ = PortalRequest::ReadHandle(results);
        return true;
      });
      if (session_.empty()) throw std::runtime_error("the screen cast portal gave no session");
    }
    {
      PortalRequest call(bus_, ScreenCast, "SelectSources", PortalError);
      sd_bus_message* m = call.Call();
      Check(sd_bus_message_append(m, "o", session_.c_str()), "options");
      Check(sd_bus_message_open_container(m, 'a', "{sv}"), "options");
      PortalRequest::AppendOption(m, "handle_token", "s", call.Token().c_str());
      PortalRequest::AppendOption(m, "types", "u", offered_);
      PortalRequest::AppendOption(m, "multiple", "b", 0);
      PortalRequest::AppendOption(m, "cursor_mode", "u", cursorMetadata_ ? CursorMetadata : CursorEmbedded);
      PortalRequest::AppendOption(m, "persist_mode", "u", PersistUntilRevoked);
      if (!restoreToken.empty()) PortalRequest::AppendOption(m, "restore_token", "s", restoreToken.c_str());
      Check(sd_bus_message_close_container(m), "options");
      call.Run(AnswerLimit, onLate);
    }
    {
      PortalRequest call(bus_, ScreenCast, "Start", PortalError);
      sd_bus_message* m = call.Call();
      Check(sd_bus_message_append(m, "os", session_.c_str(), ""), "options");
      Check(sd_bus_message_open_container(m, 'a', "{sv}"), "options");
      PortalRequest::AppendOption(m, "handle_token", "s", call.Token().c_str());
      Check(sd_bus_message_close_container(m), "options");
      sd_bus_message* results = call.Run(AnswerLimit, onLate);
      bool haveStream = false;
      PortalRequest::ReadOptions(results, [&](const std::string& key) {
        if (key == "restore_token") {
          const char* token = nullptr;
          Check(sd_bus_message_read(results, "v", "s", &token), "the restore token");
          // The pointer refers to memory inside the message, so the text is copied into the member
          // to outlive it.
          restoreToken_ = token;
          return true;
        }
        if (key != "streams") return false;
        Check(sd_bus_message_enter_container(results, 'v', "a(ua{sv})"), "the streams");
        Check(sd_bus_message_enter_container(results, 'a', "(ua{sv})"), "the streams");
        // Entering returns 0 at the end of the array, which ends the loop. Each struct is read
        // through even when its stream is not used, because leaving a container with unread fields
        // fails.
        while (sd_bus_message_enter_container(results, 'r', "ua{sv}") > 0) {
          uint32_t node = 0, type = 0;
          Check(sd_bus_message_read(results, "u", &node), "the streams");
          // The type stays 0 if the stream has no source_type property.
          PortalRequest::ReadOptions(results, [&](const std::string& property) {
            if (property != "source_type") return false;
            Check(sd_bus_message_read(results, "v", "u", &type), "the stream's source type");
            return true;
          });
          Check(sd_bus_message_exit_container(results), "the streams");
          // The first stream wins: nodes 40 and 41 would leave nodeId_ at 40. A flag marks that
          // one was found, so no node id has to mean "none".
          if (!haveStream) nodeId_ = node, chosen_ = type, haveStream = true;  // one source was asked for
        }
        Check(sd_bus_message_exit_container(results), "the streams");
        Check(sd_bus_message_exit_container(results), "the streams");
        return true;
      });
      if (!haveStream) throw std::runtime_error("the screen cast portal started no stream");
      // A picker that offered monitors alone gave one, whatever the stream says (the wlroots
      // portal 0.7 calls its monitors' streams windows).
      if (offered_ == MonitorSource) chosen_ = MonitorSource;
    }
    {
      // This method answers in its own reply, with no Request object or Response signal, so a
      // plain blocking call does instead of PortalRequest.
      Message call, reply;
      Check(sd_bus_message_new_method_call(bus_, call.Out(), PortalName, PortalPath, ScreenCast, "OpenPipeWireRemote"),
            "OpenPipeWireRemote");
      // The 0 is the number of entries in the options array, which is therefore empty.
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
    // A constructor that throws never gets its destructor run, so the bus, session and descriptor
    // are given back here.
    Release();
    throw;
  }
}

ScreenCastPortal::~ScreenCastPortal() { Release(); }

// Works from any stage of construction and may run twice, as each field is reset once released.
// The session must be closed before the bus connection that carries the call; the result of Close
// is ignored, since nothing could be done about it here.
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

// Hands ownership to the caller, who must close the descriptor; Release then leaves it alone. A
// second call returns -1.
int ScreenCastPortal::TakePipeWireFd() {
  const int fd = pipewireFd_;
  pipewireFd_ = -1;
  return fd;
}

}  // namespace quorvane
