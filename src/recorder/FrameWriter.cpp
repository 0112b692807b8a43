#include "recorder/FrameWriter.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace quorvane {

FrameWriter::FrameWriter(OutputFile& file, size_t budgetBytes) : file_(file), budgetBytes_(budgetBytes) {
  written_.FileBytes = file_.Position();
  thread_ = std::thread([this] { Run(); });
}

FrameWriter::~FrameWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  work_.notify_one();
  thread_.join();
}

bool FrameWriter::Offer(const FrameRecord& record, std::vector<uint8_t>& audio, std::vector<uint8_t>& packet) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failure_) return false;
    if (queue_.empty() && packet.empty()) {
      // A still screen's frame, with nothing before it: written here, as waking the thread would
      // cost more than the write (the thread is idle, the file not in its hands).
      WriteEmpty(record, audio);
      return true;
    }
    Frame& frame = queue_.emplace_back();
    frame.Record = record;
    frame.Audio.swap(audio);
    frame.Packet.swap(packet);
    frame.Cost = std::max(frame.Audio.size() + frame.Packet.size(), MinimumFrameCost);
    heldBytes_ += frame.Cost;
    // Run lays each frame's buffers aside audio first, packet last: taken back in reverse, each
    // goes back to what it held, and a packet's room is not spent on audio.
    for (std::vector<uint8_t>* given : {&packet, &audio}) {
      if (spare_.empty()) continue;
      given->swap(spare_.back());
      spare_.pop_back();
    }
  }
  work_.notify_one();
  return true;
}

bool FrameWriter::Full() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return heldBytes_ >= budgetBytes_;
}

void FrameWriter::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return queue_.empty() || failure_; });
}

FrameWriter::Progress FrameWriter::Written() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return written_;
}

std::optional<std::string> FrameWriter::Failure() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_;
}

void FrameWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    if (queue_.empty() || failure_) {
      if (ending_) return;
      continue;
    }
    // The front frame is ours alone: Offer only adds at the back.
    Frame& frame = queue_.front();
    lock.unlock();
    std::optional<std::string> failed;
    try {
      Write(frame);
    } catch (const std::exception& e) {
      failed = e.what();
    }
    lock.lock();
    if (failed) {
      failure_ = std::move(failed);
      queue_.clear();
      heldBytes_ = 0;
    } else {
      ++written_.Frames;
      written_.FileBytes = file_.Position();
      heldBytes_ -= frame.Cost;
      frame.Audio.clear();
      frame.Packet.clear();
      spare_.push_back(std::move(frame.Audio));
      spare_.push_back(std::move(frame.Packet));
      queue_.pop_front();
    }
    done_.notify_all();
  }
}

void FrameWriter::WriteEmpty(const FrameRecord& record, std::vector<uint8_t>& audio) {
  FrameRecord head = record;
  head.PacketSize = sizeof PacketCompressor::EmptyStream;
  head.AudioSize = static_cast<uint16_t>(audio.size());
  emptyRecord_.resize(FrameRecord::Size);
  head.Encode(emptyRecord_.data());
  emptyRecord_.insert(emptyRecord_.end(), audio.begin(), audio.end());
  emptyRecord_.insert(emptyRecord_.end(), std::begin(PacketCompressor::EmptyStream),
                      std::end(PacketCompressor::EmptyStream));
  audio.clear();
  try {
    WriteRecord(emptyRecord_);
  } catch (const std::exception& e) {
    failure_ = e.what();
    return;
  }
  ++written_.Frames;
  written_.FileBytes = file_.Position();
}

void FrameWriter::Write(Frame& frame) {
  compressor_.Compress(frame.Packet, compressed_);
  FrameRecord& head = frame.Record;
  head.PacketSize = static_cast<int32_t>(compressed_.size());
  head.AudioSize = static_cast<uint16_t>(frame.Audio.size());
  record_.resize(FrameRecord::Size);
  head.Encode(record_.data());
  record_.insert(record_.end(), frame.Audio.begin(), frame.Audio.end());
  record_.insert(record_.end(), compressed_.begin(), compressed_.end());
  WriteRecord(record_);
}

void FrameWriter::WriteRecord(const std::vector<uint8_t>& bytes) {
  const int64_t frameStart = file_.Position();
  try {
    file_.Write(bytes.data(), bytes.size());
  } catch (const FileError&) {
    // Cut the partial record off, so the file ends with the last complete one.
    try {
      file_.Truncate(frameStart);
    } catch (const FileError&) {
    }
    throw;
  }
}

}  // namespace quorvane
