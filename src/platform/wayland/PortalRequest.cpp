/*
 * Carries one portal call over sd-bus from its making to its outcome. The constructor creates the
 * message and its token, the caller adds the arguments, and Run() or Send() sends it after Watch()
 * has subscribed to the answer. Run() drives the bus itself until OnResponse() has stored the
 * outcome; Send() leaves that to the caller's loop and handlers. The static readers take results
 * apart, and failures are thrown as std::runtime_error.
 */
#include "platform/wayland/PortalRequest.h"

#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <utility>

namespace quorvane {

namespace {

// sd-bus returns a negative errno on failure; zero and above pass, so ReadOptions() can still see
// the 0 that means the end of an array.
void CheckOptions(int r) {
  if (r < 0) throw std::runtime_error(std::string("the portal's answer is unreadable: ") + std::strerror(-r));
}

}  // namespace

PortalRequest::PortalRequest(sd_bus* bus, const char* interface, const char* method, std::string portal)
    : bus_(bus), method_(method), portal_(std::move(portal)) {
  static int counter = 0;
  // Process id and counter keep tokens apart, as in quorvane1234_1 and quorvane1234_2. The token
  // becomes part of an object path, which allows only letters, digits and underscores.
  token_ = "quorvane" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  const int r = sd_bus_message_new_method_call(bus, &call_, Service, Object, interface, method);
  if (r < 0) Fail(method, r);
}

PortalRequest::~PortalRequest() {
  // Releasing the slots ends the subscriptions, so no handler is called for this request
  // afterwards. Members still null are accepted.
  sd_bus_slot_unref(replySlot_);
  sd_bus_slot_unref(responseSlot_);
  sd_bus_message_unref(results_);
  sd_bus_message_unref(call_);
}

void PortalRequest::Fail(const std::string& what, int r) const {
  throw std::runtime_error(portal_ + ": " + what + ": " + std::strerror(-r));
}

void PortalRequest::Watch(sd_bus_message_handler_t onResponse, void* userdata) {
  const char* unique = nullptr;
  int r = sd_bus_get_unique_name(bus_, &unique);
  if (r < 0) Fail("the bus name", r);
  // The bus name :1.42 becomes 1_42, and the path ends in /request/1_42/ followed by the token.
  std::string sender = unique + 1;  // without the colon
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  const std::string path = std::string(Object) + "/request/" + sender + "/" + token_;
  r = sd_bus_match_signal(bus_, &responseSlot_, Service, path.c_str(), "org.freedesktop.portal.Request", "Response",
                          onResponse, userdata);
  if (r < 0) Fail("watching the answer", r);
}

int PortalRequest::OnResponse(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<PortalRequest*>(userdata);
  self->answered_ = true;
  // Reading the code leaves the message at its a{sv}, ready for ReadOptions(); the reference keeps
  // it beyond this callback. If the code is unreadable, results_ stays null and Run() throws.
  if (sd_bus_message_read(m, "u", &self->code_) >= 0) self->results_ = sd_bus_message_ref(m);
  return 0;
}

sd_bus_message* PortalRequest::Run(std::chrono::seconds limit, const std::function<void()>& onLate) {
  Watch(OnResponse, this);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int r = sd_bus_call(bus_, call_, 0, &error, &reply);
  sd_bus_message_unref(reply);
  if (r < 0) {
    const std::string text = error.message ? error.message : std::strerror(-r);
    sd_bus_error_free(&error);
    throw std::runtime_error(portal_ + " refused " + method_ + ": " + text);
  }
  const auto end = std::chrono::steady_clock::now() + limit;
  bool late = false;
  while (!answered_) {
    const int processed = sd_bus_process(bus_, nullptr);
    if (processed < 0) Fail("the session bus", processed);
    // More messages may already be queued, so waiting comes only once nothing is left to process.
    if (processed > 0) continue;
    if (!late && std::chrono::steady_clock::now() > end) {
      if (!onLate) throw std::runtime_error(portal_ + " did not answer " + method_);
      late = true;
      onLate();
    }
    // At most half a second (in microseconds), so that the limit is checked even when the bus is
    // silent.
    const int waited = sd_bus_wait(bus_, 500000);
    if (waited < 0) Fail("the session bus", waited);
  }
  if (code_ == 1) throw std::runtime_error(portal_ + ": " + method_ + " was cancelled in the desktop's dialog");
  if (code_ != 0 || !results_)
    throw std::runtime_error(portal_ + " failed at " + method_ + " (answer " + std::to_string(code_) + ")");
  // Still owned by this object: the caller must not release it or use it after the request is
  // gone.
  return results_;
}

void PortalRequest::Send(sd_bus_message_handler_t onReply, sd_bus_message_handler_t onResponse, void* userdata) {
  Watch(onResponse, userdata);
  const int r = sd_bus_call_async(bus_, &replySlot_, call_, onReply, userdata, 0);
  if (r < 0) Fail(method_, r);
}

void PortalRequest::ReadOptions(sd_bus_message* m, const std::function<bool(const std::string&)>& onKey) {
  CheckOptions(sd_bus_message_enter_container(m, 'a', "{sv}"));
  for (;;) {
    const int entered = sd_bus_message_enter_container(m, 'e', "sv");
    CheckOptions(entered);
    if (entered == 0) break;
    const char* key = nullptr;
    CheckOptions(sd_bus_message_read(m, "s", &key));
    // A handler that returns true must have read the whole variant, or leaving the entry fails.
    if (!onKey(key)) CheckOptions(sd_bus_message_skip(m, "v"));
    CheckOptions(sd_bus_message_exit_container(m));
  }
  CheckOptions(sd_bus_message_exit_container(m));
}

std::string PortalRequest::ReadHandle(sd_bus_message* m) {
  char type = 0;
  const char* contents = nullptr;
  CheckOptions(sd_bus_message_peek_type(m, &type, &contents));
  if (type != 'v' || !contents || (std::strcmp(contents, "s") != 0 && std::strcmp(contents, "o") != 0)) {
    // The variant is consumed even when it is of no use, so that the walk in ReadOptions() can go
    // on to the next entry.
    CheckOptions(sd_bus_message_skip(m, "v"));
    return {};
  }
  const char* value = nullptr;
  CheckOptions(sd_bus_message_read(m, "v", contents, &value));
  return value ? value : "";
}

}  // namespace quorvane
