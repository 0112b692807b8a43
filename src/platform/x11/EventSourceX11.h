#pragma once
// A part of the X11 layer with a connection of its own, whose events are dispatched on the event
// loop's thread: the loop watches FileDescriptor() and calls ProcessPendingEvents().
namespace quorvane {

class EventSourceX11 {
 public:
  virtual ~EventSourceX11() = default;

  virtual int FileDescriptor() const = 0;
  // Reads and dispatches every event already received, without blocking. Throws
  // std::runtime_error when the connection has been lost.
  virtual void ProcessPendingEvents() = 0;
};

}  // namespace quorvane
