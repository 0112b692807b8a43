#pragma once
// A request to the desktop portal. Its methods answer twice: the call's reply names a Request
// object, and that object's Response signal brings the outcome later, perhaps after the user has
// answered a dialog. The signal is watched before the call goes out, at the path the portal
// derives from our bus name and the request's token, so that a quick answer is not missed.
#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace quorvane {

class PortalRequest final {
 public:
  // The portal's bus name and object.
  static constexpr const char* Service = "org.freedesktop.portal.Desktop";
  static constexpr const char* Object = "/org/freedesktop/portal/desktop";

  // A call of `method` on the portal's `interface`; `portal` names it in errors ("the screen
  // cast portal").
  PortalRequest(sd_bus* bus, const char* interface, const char* method, std::string portal);
  ~PortalRequest();
  PortalRequest(const PortalRequest&) = delete;
  PortalRequest& operator=(const PortalRequest&) = delete;

  // The call, for its arguments; its options must carry Token() as "handle_token".
  sd_bus_message* Call() const { return call_; }
  const std::string& Token() const { return token_; }

  // Sends the call and waits up to `limit` for the outcome: the results, ready to be read from
  // their a{sv}. Throws std::runtime_error when the portal refuses the call, the user cancels, it
  // fails or no answer comes in time. With `onLate`, no answer in time calls it once and the wait
  // goes on: a dialog may be open, and a session closed under an open dialog crashes GNOME's
  // portal (43), after which no call succeeds until it restarts.
  sd_bus_message* Run(std::chrono::seconds limit, const std::function<void()>& onLate = {});
  // Sends the call without waiting. `onReply` gets the call's reply (an error, say), `onResponse`
  // the outcome; both until this object goes.
  void Send(sd_bus_message_handler_t onReply, sd_bus_message_handler_t onResponse, void* userdata);

  // Appends one entry to the a{sv} being built in `m`.
  template <class T>
  static void AppendOption(sd_bus_message* m, const char* key, const char* type, T value);
  // Walks an a{sv} of `m`, calling `onKey` at each key with its variant still to be read; a
  // variant it leaves (returning false) is skipped. Throws std::runtime_error if unreadable.
  static void ReadOptions(sd_bus_message* m, const std::function<bool(const std::string&)>& onKey);
  // A variant holding a handle, which portals send as a string or an object path; empty if it
  // holds neither.
  static std::string ReadHandle(sd_bus_message* m);

 private:
  static int OnResponse(sd_bus_message* m, void* userdata, sd_bus_error*);
  void Watch(sd_bus_message_handler_t onResponse, void* userdata);
  void Fail(const std::string& what, int r) const;

  sd_bus* bus_;
  const char* method_;
  std::string portal_, token_;
  sd_bus_message* call_ = nullptr;
  sd_bus_slot* responseSlot_ = nullptr;
  sd_bus_slot* replySlot_ = nullptr;
  bool answered_ = false;
  uint32_t code_ = 2;
  sd_bus_message* results_ = nullptr;
};

template <class T>
void PortalRequest::AppendOption(sd_bus_message* m, const char* key, const char* type, T value) {
  int r = sd_bus_message_open_container(m, 'e', "sv");
  if (r >= 0) r = sd_bus_message_append(m, "s", key);
  if (r >= 0) r = sd_bus_message_open_container(m, 'v', type);
  if (r >= 0) r = sd_bus_message_append(m, type, value);
  if (r >= 0) r = sd_bus_message_close_container(m);
  if (r >= 0) r = sd_bus_message_close_container(m);
  if (r < 0) throw std::runtime_error(std::string("cannot write the portal option ") + key);
}

}  // namespace quorvane
