#pragma once
// A screen cast session of the desktop portal (org.freedesktop.portal.ScreenCast) over the
// session bus: the one monitor or window the user picks in the portal's own picker (windows where
// the portal offers them), or that the restore token names; the pointer as
// metadata when the portal offers it, and the PipeWire remote that carries the frames. The
// session is closed when this object goes.
#include <cstdint>
#include <functional>
#include <string>

struct sd_bus;

namespace quorvane {

class ScreenCastPortal final {
 public:
  // Runs CreateSession, SelectSources and Start (the portal's dialog may appear, unless
  // `restoreToken` still names a choice), then OpenPipeWireRemote. Throws std::runtime_error
  // saying which step failed. A dialog left unanswered for long is waited for, after `say` has
  // told so.
  ScreenCastPortal(const std::string& restoreToken, std::function<void(const std::string&)> say);
  ~ScreenCastPortal();
  ScreenCastPortal(const ScreenCastPortal&) = delete;
  ScreenCastPortal& operator=(const ScreenCastPortal&) = delete;

  // The PipeWire remote's descriptor; the caller owns it after this call.
  int TakePipeWireFd();
  uint32_t NodeId() const { return nodeId_; }
  // True when the pointer comes as stream metadata, false when the compositor draws it in.
  bool CursorAsMetadata() const { return cursorMetadata_; }
  // The source types the picker was asked to offer (1 monitors, 2 windows, as the portal counts).
  uint32_t OfferedSourceTypes() const { return offered_; }
  // The type of the source chosen: 1 a monitor, 2 a window; 0 when the portal did not say.
  uint32_t ChosenSourceType() const { return chosen_; }
  // What to keep for the next session so that the dialog is not asked again; may be empty.
  const std::string& RestoreToken() const { return restoreToken_; }

 private:
  void Release();

  sd_bus* bus_ = nullptr;
  std::string session_;
  int pipewireFd_ = -1;
  uint32_t nodeId_ = 0;
  bool cursorMetadata_ = false;
  uint32_t offered_ = 1;
  uint32_t chosen_ = 0;
  std::string restoreToken_;
};

}  // namespace quorvane
