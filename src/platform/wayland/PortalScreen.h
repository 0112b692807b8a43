#pragma once
// The screen of a Wayland session for a program that records now and then (the bar): the screen
// cast portal's session is opened at the first recording's start (its dialog may appear then,
// unless the kept restore token still names a choice) and kept for the recordings after it. A
// stream that is lost is dropped, so that the next start opens a session anew.
#include <functional>
#include <memory>
#include <string>

#include "capture/ScreenSource.h"
#include "platform/wayland/PipeWireScreen.h"

namespace quorvane {

class ScreenCastPortal;

class PortalScreen final : public ScreenSource {
 public:
  struct Hooks {
    std::function<std::string()> readToken;             // the kept restore token, or ""
    std::function<void(const std::string&)> keepToken;  // may throw std::runtime_error
    std::function<void(const std::string&)> say;        // one line for the log
  };
  explicit PortalScreen(Hooks hooks);
  ~PortalScreen() override;
  PortalScreen(const PortalScreen&) = delete;
  PortalScreen& operator=(const PortalScreen&) = delete;

  // Opens the portal's session first when none is open (its dialog may appear).
  Rect Open() override;
  void QueryPalette(int32_t bitsPerPixel, uint8_t* colourTable) override;
  void GrabRect(const Rect& area, int32_t bitsPerPixel, uint8_t* bits, bool captureLayeredWindows) override;
  Point PointerPosition() override;
  void BeginScan() override;
  void EndScan() override;
  bool MarkChangedRows(uint8_t* marks, const Rect& area) override;
  void SetRecordedArea(const Rect& area) override;
  // The one stream the portal's picker gave, named after its kind ("monitor", "window").
  std::vector<Monitor> Monitors() override;
  // See PipeWireScreen::BytesCopied; nothing while no session is open.
  PipeWireScreen::CopiedBytes BytesCopied() const;
  // True once the open stream's frames carried damage (see PipeWireScreen::DamageSeen).
  bool DamageSeen() const;

 private:
  void OpenSession();
  void Drop();
  PipeWireScreen& Cast();

  Hooks hooks_;
  std::unique_ptr<ScreenCastPortal> portal_;
  std::unique_ptr<PipeWireScreen> cast_;
};

}  // namespace quorvane
