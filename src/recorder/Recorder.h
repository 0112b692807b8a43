#pragma once
// The recorder's state machine: start, tick, pause, resume, stop, and the frame emission.
// It is toolkit-free: the shell (the Qt bar, the headless recorder, a test) drives it with its
// timer and commands and is told of each step through RecorderListener.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/Microphone.h"
#include "capture/ClickMarker.h"
#include "capture/ScreenCapture.h"
#include "format/FrameRecord.h"
#include "recorder/FrameWriter.h"
#include "recorder/RecorderListener.h"
#include "recorder/RecorderSettings.h"
#include "recorder/RecorderState.h"
#include "util/OutputFile.h"
#include "util/TickClock.h"

namespace quorvane {

class Recorder {
 public:
  // The longest audio a frame record carries: 1008 whole 65-byte blocks within AudioSize's 16 bits.
  static constexpr size_t MaxPendingAudio = 65520;
  // A microphone that has sent nothing, or only digital silence, for this long is reported (it
  // sends a block every 40 ms).
  static constexpr uint32_t SilentMicrophoneMs = 3000;

  enum class StartResult { Started, MissingStub };

  // `clickSource` may be null: then no clicks are ever marked.
  Recorder(ScreenSource& screen, TickClock& clock, RecorderListener& listener, ClickSource* clickSource = nullptr);
  // A recording still running is stopped, so its file is complete.
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  RecorderSettings& Settings() { return settings_; }
  const RecorderSettings& Settings() const { return settings_; }

  // Starts a recording into `outputPath` (created executable, replacing any file there). Only in
  // Idle. MissingStub: the stub is not there and nothing was created. Throws RecordingError when
  // the start fails later; then everything it set up is released, the partial file removed, and
  // the recorder is Idle.
  StartResult Start(const std::string& outputPath);

  // The frame timer's tick: one frame record unless paused. The tick scans the screen; the
  // frame's compression and writing follow on the FrameWriter's thread. While the frames that
  // still holds have spent its budget (FrameWriter::Full) the tick is skipped, as a late timer's
  // would be (counted in SkippedTicks). Throws RecordingError when the file cannot be written (found at the tick
  // after the failed write) or the screen is lost, after the recording has been stopped and its
  // file completed.
  void Tick();

  // Waits until every frame scanned so far is in the file and reports the readouts; throws as
  // Tick does when a write has failed.
  void Flush();

  void Pause();   // only while Recording; the frames scanned before are written first
  void Resume();  // only while Paused
  // Ends a running or paused recording: writes the frames scanned before and completes the file;
  // nothing in Idle. Throws RecordingError when the header cannot be rewritten or a frame could
  // not be written (the recorder is Idle all the same).
  void Stop();

  // Audio from the microphone, on the user-interface thread.
  void OnAudio(const uint8_t* data, int32_t size);

  RecorderState State() const { return state_; }
  bool IsRecording() const { return state_ != RecorderState::Idle; }  // Recording or Paused
  bool IsPaused() const { return state_ == RecorderState::Paused; }
  // Recorded milliseconds so far, pauses excluded: the stretches a pause has closed and, while
  // Recording, the one since the start or the last resume. Tick differences are taken modulo
  // 2^32, so a recording across the wrap of the tick count measures right. 0 in Idle.
  int32_t RecordedMs() const;
  const std::string& OutputPath() const { return outputPath_; }
  int64_t HeaderPosition() const { return headerPosition_; }
  // Frames of the current recording scanned and handed to the writer (all of them reach the file
  // unless a write fails).
  int32_t FrameCount() const { return frameCount_; }
  // Ticks of the current (or last) recording skipped because the writer was still full.
  int32_t SkippedTicks() const { return skippedTicks_; }
  int32_t AccumulatedMs() const { return accumulatedMs_; }
  uint32_t SegmentStart() const { return segmentStart_; }
  const ScreenCapture& Capture() const { return capture_; }
  ClickMarker& Clicks() { return clicks_; }
  const std::vector<uint8_t>& PendingAudio() const { return pendingAudio_; }

 private:
  void ScanAndWrite();
  // Tells the listener of the frames written since the last report.
  void ReportWritten();
  // Throws (through Fail) when the writer found a write failure.
  void CheckWriter();
  // Writes what the writer holds and ends its thread; the number of frames in the file.
  int32_t EndWriter(std::string& failure);
  // The stop: returns the frames in the file and hands a failed write back in `writeFailure`;
  // throws for the header's rewrite or the microphone.
  int32_t Finish(std::string& writeFailure);
  void ReleaseFailedStart();
  void ReportSoundProblem(const std::string& message);
  void ReportSoundFailure(const std::string& what);
  void CheckMicrophoneSpeaks();
  void FinishFile(bool rewriteHeader);
  void Fail(const std::string& what);

  ScreenSource& screen_;
  TickClock& clock_;
  RecorderListener& listener_;
  ClickSource* clickSource_;
  RecorderSettings settings_;

  ScreenCapture capture_;
  ClickMarker clicks_;
  FrameRecord frameRecord_;
  std::vector<uint8_t> framePacket_;
  std::vector<uint8_t> pendingAudio_;
  std::unique_ptr<Microphone> sound_;

  RecorderState state_ = RecorderState::Idle;
  OutputFile output_;
  std::unique_ptr<FrameWriter> writer_;  // while a recording runs
  int32_t reportedFrames_ = 0;
  int32_t skippedTicks_ = 0;
  int64_t headerPosition_ = 0;
  std::string outputPath_;
  int32_t frameCount_ = 0;
  int32_t accumulatedMs_ = 0;
  uint32_t segmentStart_ = 0;
  // What the microphone did: when it last sent audio, whether its silence was reported, and the
  // problems it had while the start was still under way (reported once the start has succeeded).
  uint32_t lastAudioMs_ = 0;
  uint32_t lastSoundMs_ = 0;  // when a block other than digital silence last came
  bool silenceReported_ = false;
  bool mutedReported_ = false;
  bool soundFailed_ = false;  // reported once; no silence report follows
  bool starting_ = false;
  std::vector<std::string> startProblems_;
};

}  // namespace quorvane
