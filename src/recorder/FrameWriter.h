#pragma once
// Compresses the frames of a recording and appends them to its file on a thread of its own, in
// the order they were handed in, so that the thread that scans the screen (the user interface's:
// the bar, its tray, its hot keys) never waits for compression or the disk.
//
// It holds frames up to a budget of bytes (their packets and audio, the one being written
// included; each frame counts at least MinimumFrameCost). While the budget is spent the writer is
// Full, and the recorder skips the tick (without scanning) as it would a late timer's; a frame
// offered is always taken, so the budget is exceeded by one frame at most. A frame record is one
// write, so every frame the thread has finished is in the file, whatever becomes of the process.
// The first write that fails cuts the partial record off, ends the writing (later frames are
// dropped) and is reported by Failure.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "format/FrameRecord.h"
#include "format/PacketCompressor.h"
#include "util/OutputFile.h"

namespace quorvane {

class FrameWriter {
 public:
  static constexpr size_t MinimumFrameCost = 4096;

  // What has reached the file so far.
  struct Progress {
    int32_t Frames = 0;
    int64_t FileBytes = 0;
  };

  // Starts the thread; `file` is its own until the writer is destroyed.
  FrameWriter(OutputFile& file, size_t budgetBytes);
  // Writes what it holds, then ends the thread.
  ~FrameWriter();
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // Takes a frame: `record` (its PacketSize and AudioSize are filled in here), the audio that
  // goes with it and the uncompressed packet. The contents of `audio` and `packet` are taken, and
  // both are handed back empty (with room from an earlier frame). False, with nothing taken,
  // once the writing has failed.
  bool Offer(const FrameRecord& record, std::vector<uint8_t>& audio, std::vector<uint8_t>& packet);

  // The frames it holds have spent the budget.
  bool Full() const;

  // Waits until every frame taken is in the file (or the writing has failed).
  void Drain();

  Progress Written() const;
  // Why the writing stopped, once a write has failed.
  std::optional<std::string> Failure() const;

 private:
  struct Frame {
    FrameRecord Record;
    std::vector<uint8_t> Audio;
    std::vector<uint8_t> Packet;
    size_t Cost = 0;
  };

  void Run();
  void Write(Frame& frame);
  // An empty packet's frame, on the caller's thread with the lock held.
  void WriteEmpty(const FrameRecord& record, std::vector<uint8_t>& audio);
  // One frame record's bytes at the end of the file; a partial one is cut off again.
  void WriteRecord(const std::vector<uint8_t>& bytes);

  OutputFile& file_;
  const size_t budgetBytes_;
  PacketCompressor compressor_;
  std::vector<uint8_t> compressed_;
  std::vector<uint8_t> record_;       // the bytes of one frame record, written at once
  std::vector<uint8_t> emptyRecord_;  // the same for an empty packet's, on the recorder's thread

  mutable std::mutex mutex_;
  std::condition_variable work_;             // a frame came, or the end
  std::condition_variable done_;             // a frame was written, or the writing failed
  std::deque<Frame> queue_;                  // the frame being written stays at the front until it is
  std::vector<std::vector<uint8_t>> spare_;  // emptied buffers for the next Offer
  size_t heldBytes_ = 0;
  bool ending_ = false;
  Progress written_;
  std::optional<std::string> failure_;
  std::thread thread_;  // last: started once everything above exists
};

}  // namespace quorvane
