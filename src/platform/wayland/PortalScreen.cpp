/*
 * Passes screen calls on to a PipeWire stream that is made on demand from a portal session. Open
 * creates the session and the stream as a pair, and a throw from the stream's Open or BeginScan
 * discards both. While no stream is open, grabbing, the palette, the pointer and BeginScan throw,
 * but the remaining calls do nothing or return an empty answer.
 */
#include "platform/wayland/PortalScreen.h"

#include <stdexcept>

#include "platform/wayland/PipeWireScreen.h"
#include "platform/wayland/ScreenCastPortal.h"

namespace quorvane {

PortalScreen::PortalScreen(Hooks hooks) : hooks_(std::move(hooks)) {}

PortalScreen::~PortalScreen() { Drop(); }

void PortalScreen::Drop() {
  cast_.reset();  // the stream before the session that feeds it
  portal_.reset();
}

// Leaves portal_ and cast_ both set or, on a failure before the stream exists, both null.
// readToken and keepToken may be unset, but say is called unchecked and must be set.
void PortalScreen::OpenSession() {
  const std::string token = hooks_.readToken ? hooks_.readToken() : "";
  portal_ = std::make_unique<ScreenCastPortal>(token, hooks_.say);
  try {
    cast_ = std::make_unique<PipeWireScreen>(portal_->TakePipeWireFd(), portal_->NodeId());
  } catch (...) {
    portal_.reset();
    throw;
  }
  // The token is good for one session: the portal may hand out a new one each time.
  const std::string& fresh = portal_->RestoreToken();
  // A missing token is reported, a new one is stored, and one equal to the token just used is left
  // alone. A keepToken that throws std::exception costs only a log line; the open session goes on.
  if (fresh.empty()) {
    hooks_.say("the portal gave no restore token; it may ask again next time");
  } else if (fresh != token && hooks_.keepToken) {
    try {
      hooks_.keepToken(fresh);
      hooks_.say("the portal's restore token is kept in the options file");
    } catch (const std::exception& e) {
      hooks_.say(std::string(e.what()) + "; the portal may ask again next time");
    }
  }
  hooks_.say(portal_->OfferedSourceTypes() & 2
                 ? "the portal's picker offers monitors and windows; its choice is recorded"
                 : "the portal's picker offers monitors only; its choice is recorded");
  hooks_.say(portal_->CursorAsMetadata()
                 ? "pointer mode: metadata (the screen cast's cursor metadata gives its position)"
                 : "pointer mode: embedded (the portal offers no cursor metadata: the compositor draws the "
                   "pointer into the picture, and each frame carries the last position known, none so far)");
}

PipeWireScreen& PortalScreen::Cast() {
  if (!cast_) throw std::runtime_error("the screen cast is not open");
  return *cast_;
}

Rect PortalScreen::Open() {
  if (!cast_) OpenSession();
  try {
    return cast_->Open();
  } catch (...) {
    // With cast_ null again, the next Open starts a new session instead of retrying this stream.
    Drop();
    throw;
  }
}

void PortalScreen::QueryPalette(int32_t bitsPerPixel, uint8_t* colourTable) {
  Cast().QueryPalette(bitsPerPixel, colourTable);
}

void PortalScreen::GrabRect(const Rect& area, int32_t bitsPerPixel, uint8_t* bits, bool captureLayeredWindows) {
  Cast().GrabRect(area, bitsPerPixel, bits, captureLayeredWindows);
}

Point PortalScreen::PointerPosition() { return Cast().PointerPosition(); }

void PortalScreen::BeginScan() {
  try {
    Cast().BeginScan();
  } catch (...) {
    Drop();  // the stream is gone: the recording stops, and the next start opens a new session
    throw;
  }
}

void PortalScreen::EndScan() {
  // BeginScan may have dropped the stream already, so a null cast_ is normal here.
  if (cast_) cast_->EndScan();
}

bool PortalScreen::DamageSeen() const { return cast_ && cast_->DamageSeen(); }

void PortalScreen::SetRecordedArea(const Rect& area) {
  if (cast_) cast_->SetRecordedArea(area);
}

std::vector<Monitor> PortalScreen::Monitors() {
  if (!cast_) return {};
  std::vector<Monitor> monitors = cast_->Monitors();
  const uint32_t chosen = portal_ ? portal_->ChosenSourceType() : 0;
  // A type of 0, when the portal named none, gives "stream".
  for (Monitor& m : monitors) m.Name = chosen == 2 ? "window" : chosen == 1 ? "monitor" : "stream";
  return monitors;
}

PipeWireScreen::CopiedBytes PortalScreen::BytesCopied() const {
  return cast_ ? cast_->BytesCopied() : PipeWireScreen::CopiedBytes{};
}

bool PortalScreen::MarkChangedRows(uint8_t* marks, const Rect& area) {
  return cast_ && cast_->MarkChangedRows(marks, area);
}

}  // namespace quorvane
