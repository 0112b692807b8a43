#include "recorder/Recorder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

#include "audio/GsmCaptureDevice.h"
#include "format/PlayerStubCheck.h"
#include "format/RecordingHeader.h"
#include "recorder/RecordingError.h"
#include "util/LocalDateTime.h"
#include "util/Utf8Path.h"

namespace quorvane {

namespace {
constexpr size_t GsmBlockSize = 65;

// The bytes of frames the writer may hold: a whole screen, and no less than 16 MB, which at
// 1920x1080 and 32 bits is two screens' worth, and which small screens never fill.
size_t WriterBudget(const CaptureFormat& f) {
  return std::max<size_t>(static_cast<size_t>(f.ImageSize), size_t{16} << 20);
}

std::string StoppedMessage(const std::string& what, const std::string& path, int32_t frames) {
  return "The recording stopped: " + what + ". \"" + path + "\" keeps the " + std::to_string(frames) +
         " frames recorded before";
}

// The whole player stub, read and checked before the output is touched.
std::vector<uint8_t> ReadStub(const std::string& stubPath) {
  std::ifstream stub(PathFromUtf8(stubPath), std::ios::binary);
  if (!stub) {
    std::error_code ec(errno, std::generic_category());
    throw RecordingError("Cannot open the player stub \"" + stubPath + "\": " + ec.message());
  }
  std::vector<uint8_t> bytes;
  std::vector<char> chunk(1 << 16);
  for (;;) {
    stub.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const std::streamsize got = stub.gcount();
    if (got > 0) bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    // A short last read sets both eofbit and failbit, so the end of the file has to be tested
    // before failure; the other way round a completely read stub would be refused.
    if (stub.eof()) break;
    if (!stub) throw RecordingError("Cannot read the player stub \"" + stubPath + "\"");
  }
  const std::string problem = PlayerStubCheck::Problem(bytes);
  if (!problem.empty())
    throw RecordingError("\"" + stubPath + "\" is not a Quorvane player stub (" + problem + "); nothing was recorded");
  return bytes;
}
}  // namespace

Recorder::Recorder(ScreenSource& screen, TickClock& clock, RecorderListener& listener, ClickSource* clickSource)
    : screen_(screen), clock_(clock), listener_(listener), clickSource_(clickSource), capture_(screen) {}

Recorder::~Recorder() {
  try {
    Stop();
  } catch (...) {
    // Nobody is left to tell; the stop has still closed the file.
  }
  clicks_.StopWatching();
}

int32_t Recorder::RecordedMs() const {
  if (state_ == RecorderState::Idle) return 0;
  if (state_ == RecorderState::Paused) return accumulatedMs_;
  // The unsigned difference survives a wrap of the tick count: from 0xFFFFFF00 to 0x00000100 are
  // 512 ms, which with 1000 ms accumulated gives 1512.
  return static_cast<int32_t>(static_cast<uint32_t>(accumulatedMs_) + (clock_.Milliseconds() - segmentStart_));
}

Recorder::StartResult Recorder::Start(const std::string& outputPath) {
  if (IsRecording()) throw RecordingError("A recording is already running");
  // Nothing of an earlier recording may reach this one.
  pendingAudio_.clear();
  clicks_.Clear();
  startProblems_.clear();
  soundFailed_ = false;
  starting_ = true;
  struct StartingGuard {
    bool& flag;
    ~StartingGuard() { flag = false; }
  } startingGuard{starting_};

  bool created = false;
  try {
    if (settings_.RecordSound) {
      sound_ = listener_.CreateMicrophone();
      if (sound_) {
        // A microphone that fails keeps the recording's sound flag: its frames carry no audio.
        const std::string failure =
            sound_->Open([this](const uint8_t* blocks, size_t bytes) { OnAudio(blocks, static_cast<int32_t>(bytes)); },
                         [this](const std::string& what) { ReportSoundFailure(what); });
        if (!failure.empty()) ReportSoundFailure(failure);
      } else {
        settings_.RecordSound = false;  // this shell has no microphone at all
      }
    }

    capture_.Prepare(settings_.BitsPerPixel, settings_.CaptureLayeredWindows, settings_.Area);
    framePacket_ = {};

    if (settings_.MarkClicks) clicks_.StartWatching(clickSource_);

    std::error_code ec;
    if (!std::filesystem::exists(PathFromUtf8(settings_.StubPath), ec)) {
      ReleaseFailedStart();
      return StartResult::MissingStub;
    }

    const std::vector<uint8_t> stub = ReadStub(settings_.StubPath);
    if (std::filesystem::equivalent(PathFromUtf8(settings_.StubPath), PathFromUtf8(outputPath), ec))
      throw RecordingError("The recording \"" + outputPath + "\" would replace its own player stub");
    output_.Create(outputPath, /*executable=*/true);
    created = true;
    output_.Write(stub.data(), stub.size());
    headerPosition_ = output_.Position();
    outputPath_ = outputPath;
    segmentStart_ = clock_.Milliseconds();

    const CaptureFormat& f = capture_.Format();
    RecordingHeader header;
    header.StartTime = LocalDateTime::Now().ToOleDate();
    header.FrameCount = 0;
    header.DurationMs = RecordingHeader::UnfinishedDuration;
    header.Width = f.Width;
    header.Height = f.Height;
    header.Stride = f.Stride;
    header.ImageSize = f.ImageSize;
    header.DibHeaderSize = f.HeaderSize;
    header.HasSound = settings_.RecordSound ? 1 : 0;
    uint8_t bytes[RecordingHeader::Size];
    header.Encode(bytes);
    output_.Write(bytes, sizeof bytes);
    output_.Write(capture_.DibHeader().data(), capture_.DibHeader().size());
    writer_ = std::make_unique<FrameWriter>(output_, WriterBudget(capture_.Format()));
  } catch (const std::exception& e) {
    const std::string what = e.what();
    ReleaseFailedStart();
    // Only a regular file of our own making is removed; a device or pipe named as output stays.
    std::error_code ignored;
    if (created && std::filesystem::is_regular_file(PathFromUtf8(outputPath), ignored))
      std::filesystem::remove(PathFromUtf8(outputPath), ignored);
    if (dynamic_cast<const std::bad_alloc*>(&e))
      throw RecordingError("Not enough memory for the capture buffers of this screen");
    throw RecordingError(what);
  }

  state_ = RecorderState::Recording;
  frameCount_ = 0;
  reportedFrames_ = 0;
  skippedTicks_ = 0;
  accumulatedMs_ = 0;
  lastAudioMs_ = segmentStart_;
  lastSoundMs_ = segmentStart_;
  silenceReported_ = false;
  mutedReported_ = false;
  starting_ = false;
  listener_.OnStateChanged(RecorderState::Recording);
  for (const std::string& problem : startProblems_) listener_.OnSoundProblem(problem);
  startProblems_.clear();
  return StartResult::Started;
}

void Recorder::ReleaseFailedStart() {
  writer_.reset();
  if (sound_) {
    sound_->Close();
    sound_.reset();
  }
  clicks_.StopWatching();
  if (!output_.IsOpen()) return;
  try {
    output_.Close();
  } catch (...) {
    // The file is removed anyway.
  }
}

// During a start messages wait in startProblems_, since the start may yet fail; while Idle they
// are dropped, as when closing the microphone in Stop raises one.
void Recorder::ReportSoundProblem(const std::string& message) {
  if (starting_)
    startProblems_.push_back(message);
  else if (IsRecording())
    listener_.OnSoundProblem(message);
}

void Recorder::ReportSoundFailure(const std::string& what) {
  // Its silence from now on has this one cause, already told.
  soundFailed_ = true;
  ReportSoundProblem("The microphone failed: " + what + ". The recording goes on without sound.");
}

void Recorder::CheckMicrophoneSpeaks() {
  if (!sound_ || !settings_.RecordSound || soundFailed_) return;
  const uint32_t now = clock_.Milliseconds();
  const uint32_t silent = now - lastAudioMs_;
  if (silent >= SilentMicrophoneMs) {
    if (silenceReported_) return;
    silenceReported_ = true;
    listener_.OnSoundProblem("No sound has come from the microphone for " + std::to_string(silent / 1000) +
                             " s. The recording goes on; its sound has a gap.");
    return;
  }
  // Buffers that keep coming with nothing but zeros in them: muted, once per recording.
  const uint32_t muted = now - lastSoundMs_;
  if (mutedReported_ || muted < SilentMicrophoneMs) return;
  mutedReported_ = true;
  listener_.OnSoundProblem("The microphone has sent only digital silence for " + std::to_string(muted / 1000) +
                           " s; it may be muted. The recording goes on.");
}

void Recorder::Tick() {
  if (state_ != RecorderState::Recording) return;
  CheckMicrophoneSpeaks();
  CheckWriter();
  ReportWritten();
  try {
    if (!capture_.FollowWindow()) {
      // The recorded window has closed: the recording ends as a stop ends it.
      Stop();
      listener_.OnRecordedWindowClosed();
      return;
    }
    ScanAndWrite();
  } catch (const RecordingError&) {
    // From the stop of a closed window's recording: already stopped, with its own count.
    throw;
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

void Recorder::ScanAndWrite() {
  if (writer_->Full()) {
    // The writer is still busy with earlier frames: this tick is left out, as a tick that comes
    // late is (the scan too, so the reference image stays the player's); its clicks and audio go
    // with the next frame.
    ++skippedTicks_;
    return;
  }
  const Point pointer = capture_.Scan(framePacket_);
  frameRecord_.CursorX = pointer.X;
  frameRecord_.CursorY = pointer.Y;
  frameRecord_.ClickCode = clicks_.Code();
  if (!writer_->Offer(frameRecord_, pendingAudio_, framePacket_)) {
    // Only a failed writer refuses a frame it has room for; the next tick reports it.
    framePacket_.clear();
    return;
  }
  ++frameCount_;
  clicks_.Clear();
  // A still screen's frame is already written: its readouts need not wait for the next tick.
  ReportWritten();
}

void Recorder::ReportWritten() {
  if (!writer_) return;
  const FrameWriter::Progress written = writer_->Written();
  if (written.Frames == reportedFrames_) return;
  reportedFrames_ = written.Frames;
  // The nominal time wraps as 32-bit arithmetic does; it only feeds a readout.
  const uint32_t nominal = static_cast<uint32_t>(settings_.FrameIntervalMs) * static_cast<uint32_t>(written.Frames);
  listener_.OnFrameWritten(written.FileBytes, static_cast<int32_t>(nominal));
}

void Recorder::CheckWriter() {
  if (!writer_) return;
  if (const std::optional<std::string> failure = writer_->Failure()) Fail(*failure);
}

void Recorder::Flush() {
  if (!writer_) return;
  writer_->Drain();
  CheckWriter();
  ReportWritten();
}

int32_t Recorder::EndWriter(std::string& failure) {
  if (!writer_) return frameCount_;
  writer_->Drain();
  ReportWritten();
  const int32_t written = writer_->Written().Frames;
  if (const std::optional<std::string> failed = writer_->Failure()) failure = *failed;
  writer_.reset();
  return written;
}

void Recorder::Fail(const std::string& what) {
  const std::string path = outputPath_;
  std::string writeFailure, extra;
  int32_t frames = 0;
  try {
    // A failed write is the `what` here, or happened with it: told once.
    frames = Finish(writeFailure);
  } catch (const std::exception& e) {
    extra = std::string(" (") + e.what() + ")";
  }
  throw RecordingError(StoppedMessage(what, path, frames) + extra + ".");
}

void Recorder::Pause() {
  if (state_ != RecorderState::Recording) return;
  accumulatedMs_ = RecordedMs();
  // A pause leaves a file with every frame recorded so far.
  if (writer_) {
    writer_->Drain();
    ReportWritten();
  }
  state_ = RecorderState::Paused;
  listener_.OnStateChanged(RecorderState::Paused);
}

void Recorder::Resume() {
  if (state_ != RecorderState::Paused) return;
  state_ = RecorderState::Recording;
  segmentStart_ = clock_.Milliseconds();
  listener_.OnStateChanged(RecorderState::Recording);
}

void Recorder::Stop() {
  if (state_ == RecorderState::Idle) return;
  std::string writeFailure;
  const int32_t written = Finish(writeFailure);
  if (!writeFailure.empty()) throw RecordingError(StoppedMessage(writeFailure, outputPath_, written) + ".");
}

int32_t Recorder::Finish(std::string& writeFailure) {
  if (state_ == RecorderState::Idle) return 0;
  // Taken before the state changes: a stop while Paused adds no time after the pause.
  const int32_t recordedMs = RecordedMs();
  state_ = RecorderState::Idle;

  std::string error, soundError;
  const int32_t written = EndWriter(writeFailure);
  try {
    uint8_t bytes[RecordingHeader::Size];
    output_.ReadAt(headerPosition_, bytes, sizeof bytes);
    RecordingHeader header = RecordingHeader::Decode(bytes);
    header.DurationMs = recordedMs;
    header.FrameCount = written;
    header.Encode(bytes);
    output_.WriteAt(headerPosition_, bytes, sizeof bytes);
  } catch (const std::exception& e) {
    error = e.what();
  }
  try {
    output_.Close();
  } catch (const std::exception& e) {
    if (error.empty()) error = e.what();
  }
  frameCount_ = 0;
  accumulatedMs_ = 0;
  clicks_.StopWatching();
  if (sound_) {
    // The rest of the stop runs whatever the microphone does.
    try {
      sound_->Close();
    } catch (const std::exception& e) {
      soundError = e.what();
    }
    sound_.reset();
  }
  listener_.OnStateChanged(RecorderState::Idle);
  if (const int64_t failed = screen_.FailedGrabs(); failed > 0)
    listener_.OnScreenProblem("The screen's picture could not be taken " + std::to_string(failed) +
                              (failed == 1 ? " time" : " times") +
                              " during the recording (a secure desktop, or the display being switched); those frames "
                              "repeat the picture before them.");
  if (!error.empty()) throw RecordingError("The recording \"" + outputPath_ + "\" could not be completed: " + error);
  if (!soundError.empty()) throw RecordingError("The microphone could not be closed: " + soundError);
  return written;
}

void Recorder::OnAudio(const uint8_t* data, int32_t size) {
  if (!IsRecording()) return;
  lastAudioMs_ = clock_.Milliseconds();
  silenceReported_ = false;
  for (int32_t at = 0; data != nullptr && at + static_cast<int32_t>(GsmBlockSize) <= size; at += GsmBlockSize) {
    if (!std::equal(GsmCaptureDevice::SilentBlock.begin(), GsmCaptureDevice::SilentBlock.end(), data + at)) {
      lastSoundMs_ = lastAudioMs_;
      break;
    }
  }
  // Sound of a pause is not recorded, just as its pictures are not.
  if (IsPaused() || data == nullptr || size <= 0) return;
  pendingAudio_.insert(pendingAudio_.end(), data, data + size);
  if (pendingAudio_.size() > MaxPendingAudio) {
    // Ticks have stalled: the oldest whole blocks go first.
    const size_t excess = pendingAudio_.size() - MaxPendingAudio;
    const size_t drop = (excess + GsmBlockSize - 1) / GsmBlockSize * GsmBlockSize;
    pendingAudio_.erase(pendingAudio_.begin(), pendingAudio_.begin() + static_cast<std::ptrdiff_t>(drop));
  }
}

}  // namespace quorvane
