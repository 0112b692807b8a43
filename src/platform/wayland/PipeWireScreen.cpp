#include "platform/wayland/PipeWireScreen.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "capture/FixedPalette.h"
#include "util/RowStride.h"

namespace quorvane {

namespace {
// Both the preferred and the largest number of damage rectangles asked for with each buffer; a
// producer may settle on fewer, down to one.
constexpr int32_t DamageRegions = 16;
// Room for the pointer's position and a side x side bitmap. Compositors differ in the bitmap they
// offer (mutter a 384 x 384 one), and two fixed sizes that differ drop the metadata: a range.
int32_t CursorMetaSize(int32_t side) {
  // Four bytes a pixel: side 256 needs 262144 bytes for the bitmap, side 1024 needs 4194304. A 384
  // x 384 bitmap takes 589824 and so falls within the range offered in OnParamChanged.
  return int32_t(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + side * side * 4;
}
}  // namespace

struct PipeWireScreen::Stream {
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_stream* stream = nullptr;
  pw_registry* registry = nullptr;
  spa_hook listener{}, coreListener{}, registryListener{};
  // The cast's node, compared with the ids of removed globals to notice the end of the cast.
  uint32_t nodeId = 0;

  // Shared with PipeWire's thread.
  std::mutex mutex;
  std::condition_variable frameCame;
  std::vector<uint8_t> latest;  // tightly packed rows of the stream's picture, as it is now
  int32_t width = 0, height = 0;
  spa_video_format format = SPA_VIDEO_FORMAT_UNKNOWN;
  bool haveFrame = false;
  bool fresh = false;   // a picture came since the last snapshot
  bool copyAll = true;  // the next picture is copied whole: what `latest` holds is not its predecessor
  uint64_t bytesCopied = 0;
  uint64_t pictures = 0;
  std::vector<spa_region> damaged;  // the damage of the buffer at hand
  // Set by the first valid cursor metadata and not cleared afterwards, so a hidden pointer does
  // not look like a portal without metadata.
  bool cursorMeta = false;
  PointerTracker pointer;
  DamageTracker damage;  // the rows changed since the last snapshot
  std::string lost;      // why the stream ended, once it did

  // The thread stops first, so that no callback runs on it while the objects go. After that the
  // users go before what they use: stream and registry before the core, the core before its
  // context, the loop last. Any of them may be null when the constructor gave up halfway.
  ~Stream() {
    if (loop) pw_thread_loop_stop(loop);
    if (stream) pw_stream_destroy(stream);
    if (registry) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
    if (core) pw_core_disconnect(core);
    if (context) pw_context_destroy(context);
    if (loop) pw_thread_loop_destroy(loop);
  }

  // Only an error or a disconnection counts as the end; pausing and resuming pass unnoticed. The
  // first reason is kept, since later ones tend to be mere consequences.
  static void OnStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error) {
    auto* self = static_cast<Stream*>(data);
    if (state != PW_STREAM_STATE_ERROR && state != PW_STREAM_STATE_UNCONNECTED) return;
    std::lock_guard lock(self->mutex);
    if (self->lost.empty()) self->lost = error ? error : "the screen cast stream ended";
    self->frameCame.notify_all();
  }

  // Waking the waiter here lets WaitForFirstFrame() return at once on a loss instead of sitting
  // out its limit.
  void Lose(const std::string& why) {
    std::lock_guard lock(mutex);
    if (lost.empty()) lost = why;
    frameCame.notify_all();
  }

  // The cast's node going away (the portal's session ended) leaves the stream merely paused.
  static void OnGlobalRemove(void* data, uint32_t id) {
    auto* self = static_cast<Stream*>(data);
    if (id == self->nodeId) self->Lose("the screen cast stream ended");
  }

  // Only a broken connection to the server itself (EPIPE on the core object) ends the cast; other
  // errors reported through the core are ignored here.
  static void OnCoreError(void* data, uint32_t id, int, int res, const char* message) {
    if (id == PW_ID_CORE && res == -EPIPE) static_cast<Stream*>(data)->Lose(message ? message : "PipeWire went away");
  }

  static void OnParamChanged(void* data, uint32_t id, const spa_pod* param) {
    auto* self = static_cast<Stream*>(data);
    if (!param || id != SPA_PARAM_Format) return;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0) return;
    {
      std::lock_guard lock(self->mutex);
      self->format = info.format;
      self->width = int32_t(info.size.width);
      self->height = int32_t(info.size.height);
      self->haveFrame = false;
      self->copyAll = true;
      self->damage.Reset(self->height);
    }
    // Frames in memory we can read, with the pointer beside them.
    uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* params[4];
    params[0] = static_cast<const spa_pod*>(
        spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
                                   SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
        SPA_PARAM_META_size, SPA_POD_CHOICE_RANGE_Int(CursorMetaSize(256), CursorMetaSize(1), CursorMetaSize(1024))));
    // Where the picture changed, so that the scan compares only those rows.
    params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_VideoDamage),
        SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(int32_t(sizeof(spa_meta_region) * DamageRegions), int32_t(sizeof(spa_meta_region)),
                                 int32_t(sizeof(spa_meta_region) * DamageRegions))));
    // Sequence numbers, to tell a dropped buffer (and its damage).
    params[3] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
        SPA_PARAM_META_size, SPA_POD_Int(int32_t(sizeof(spa_meta_header)))));
    pw_stream_update_params(self->stream, params, 4);
  }

  // A buffer that the stream dropped on its way took its damage with it: the producer's
  // sequence numbers tell.
  void NoteSequence(spa_buffer* b) {
    auto* header =
        static_cast<spa_meta_header*>(spa_buffer_find_meta_data(b, SPA_META_Header, sizeof(spa_meta_header)));
    // The lost buffer's changes are not in `latest` either.
    if (header && damage.NoteSequence(header->seq, header->flags & SPA_META_HEADER_FLAG_DISCONT)) copyAll = true;
  }

  // Reads the damaged rectangles of a frame's buffer into `damaged`; false when it carries none
  // that is usable, and the frame may then have changed anywhere.
  bool ReadDamage(spa_buffer* b) {
    damaged.clear();
    auto* meta = static_cast<spa_meta*>(spa_buffer_find_meta(b, SPA_META_VideoDamage));
    if (!meta) return false;
    spa_meta_region* region;
    spa_meta_for_each(region, meta) {
      if (!spa_meta_region_is_valid(region)) break;
      damaged.push_back(region->region);
    }
    return !damaged.empty();
  }

  // Copies what changed with this buffer's picture into `latest`: the damaged rectangles, or all of
  // it when they are not known. A still screen sends no buffers and costs no copy.
  void TakePicture(const uint8_t* in, size_t stride, bool known) {
    const size_t rowBytes = size_t(width) * 4;
    if (latest.size() != rowBytes * size_t(height)) {
      latest.assign(rowBytes * size_t(height), 0);
      known = false;
    }
    if (!known || copyAll) {
      for (int32_t row = 0; row < height; ++row)
        std::memcpy(latest.data() + rowBytes * size_t(row), in + stride * size_t(row), rowBytes);
      bytesCopied += rowBytes * size_t(height);
      copyAll = false;
      return;
    }
    for (const spa_region& r : damaged) {
      const int64_t left = std::clamp<int64_t>(r.position.x, 0, width);
      const int64_t right = std::clamp<int64_t>(int64_t(r.position.x) + r.size.width, 0, width);
      const int64_t top = std::clamp<int64_t>(r.position.y, 0, height);
      const int64_t bottom = std::clamp<int64_t>(int64_t(r.position.y) + r.size.height, 0, height);
      if (left >= right) continue;
      const size_t bytes = size_t(right - left) * 4;
      for (int64_t row = top; row < bottom; ++row)
        std::memcpy(latest.data() + rowBytes * size_t(row) + size_t(left) * 4,
                    in + stride * size_t(row) + size_t(left) * 4, bytes);
      bytesCopied += bytes * size_t(std::max<int64_t>(bottom - top, 0));
    }
  }

  static void OnProcess(void* data) {
    auto* self = static_cast<Stream*>(data);
    pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream);
    if (!buffer) return;
    spa_buffer* b = buffer->buffer;
    {
      std::lock_guard lock(self->mutex);
      // Only the position is read, and only from metadata that holds it, whatever bitmap follows.
      if (auto* cursor =
              static_cast<spa_meta_cursor*>(spa_buffer_find_meta_data(b, SPA_META_Cursor, sizeof(spa_meta_cursor)));
          cursor) {
        // An id of 0 is a buffer without pointer news (or a hidden pointer): the last one stays.
        if (spa_meta_cursor_is_valid(cursor)) self->cursorMeta = true;
        self->pointer.Report(spa_meta_cursor_is_valid(cursor), Point{cursor->position.x, cursor->position.y});
      }
      self->NoteSequence(b);
      const spa_data& d = b->datas[0];
      const size_t rowBytes = size_t(self->width) * 4;
      // A picture that cannot be read is skipped: the next one holds its changes too, but not its
      // damage.
      if (d.chunk && (d.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)) {
        self->damage.MarkUnknown();
        self->copyAll = true;
      }
      // A buffer without pixels (a cursor-only update, which mutter sends with an empty chunk over
      // an old picture, or corrupt) keeps the last frame.
      const bool hasPixels = d.chunk && d.chunk->size > 0 && !(d.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED);
      bool taken = false;
      if (hasPixels && d.data && self->width > 0 && self->height > 0) {
        const size_t stride = d.chunk->stride > 0 ? size_t(d.chunk->stride) : rowBytes;
        const size_t offset = d.chunk->offset % (d.maxsize ? d.maxsize : 1);
        if (stride >= rowBytes && offset + stride * size_t(self->height - 1) + rowBytes <= d.maxsize) {
          taken = true;
          const bool known = self->ReadDamage(b);
          self->TakePicture(static_cast<const uint8_t*>(d.data) + offset, stride, known);
          for (const spa_region& r : self->damaged)
            self->damage.AddRows(r.position.y, int64_t(r.position.y) + r.size.height);
          if (!known) self->damage.MarkUnknown();
          self->haveFrame = true;
          self->fresh = true;
          ++self->pictures;
          self->frameCame.notify_all();
        }
      }
      // A picture that does not fit its buffer is skipped as a corrupt one is: only the damage of
      // the buffers taken is copied, so the next one is copied whole.
      if (hasPixels && !taken) {
        self->damage.MarkUnknown();
        self->copyAll = true;
      }
    }
    pw_stream_queue_buffer(self->stream, buffer);
  }
};

namespace {
// The listeners keep a pointer to these tables rather than a copy, hence their static lifetime.
// Callbacks that are not set stay null and are not called.
const pw_registry_events RegistryEvents = [] {
  pw_registry_events events{};
  events.version = PW_VERSION_REGISTRY_EVENTS;
  events.global_remove = PipeWireScreen::Stream::OnGlobalRemove;
  return events;
}();
const pw_core_events CoreEvents = [] {
  pw_core_events events{};
  events.version = PW_VERSION_CORE_EVENTS;
  events.error = PipeWireScreen::Stream::OnCoreError;
  return events;
}();
const pw_stream_events StreamEvents = [] {
  pw_stream_events events{};
  events.version = PW_VERSION_STREAM_EVENTS;
  events.state_changed = PipeWireScreen::Stream::OnStateChanged;
  events.param_changed = PipeWireScreen::Stream::OnParamChanged;
  events.process = PipeWireScreen::Stream::OnProcess;
  return events;
}();
}  // namespace

// The descriptor is closed here on the early failures; from pw_context_connect_fd() on it belongs
// to PipeWire, which closes it even when connecting fails.
PipeWireScreen::PipeWireScreen(int pipewireFd, uint32_t nodeId) : stream_(std::make_unique<Stream>()) {
  pw_init(nullptr, nullptr);
  Stream& s = *stream_;
  s.loop = pw_thread_loop_new("quorvane-screen", nullptr);
  if (!s.loop) {
    close(pipewireFd);
    throw std::runtime_error("PipeWire: cannot make its thread");
  }
  s.context = pw_context_new(pw_thread_loop_get_loop(s.loop), nullptr, 0);
  if (!s.context || pw_thread_loop_start(s.loop) < 0) {
    close(pipewireFd);
    throw std::runtime_error("PipeWire: cannot start");
  }
  // The thread already runs, so the objects are made and their listeners added under the loop's
  // lock, which keeps callbacks out until all is set up.
  pw_thread_loop_lock(s.loop);
  s.core = pw_context_connect_fd(s.context, pipewireFd, nullptr, 0);
  // Set before the registry's listener is added, as OnGlobalRemove() compares against it.
  s.nodeId = nodeId;
  if (s.core) {
    pw_core_add_listener(s.core, &s.coreListener, &CoreEvents, &s);
    s.registry = pw_core_get_registry(s.core, PW_VERSION_REGISTRY, 0);
    if (s.registry) pw_registry_add_listener(s.registry, &s.registryListener, &RegistryEvents, &s);
    s.stream = pw_stream_new(s.core, "Quorvane",
                             pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                               PW_KEY_MEDIA_ROLE, "Screen", nullptr));
  }
  // Stays negative if the core or the stream could not be made, so that these failures share the
  // one exit below.
  int connected = -1;
  if (s.stream) {
    pw_stream_add_listener(s.stream, &s.listener, &StreamEvents, &s);
    uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    spa_rectangle size = SPA_RECTANGLE(1920, 1080), minSize = SPA_RECTANGLE(1, 1),
                  maxSize = SPA_RECTANGLE(16384, 16384);
    // A minimum of 0/1 admits a variable frame rate, where pictures come only when something
    // changes.
    spa_fraction rate = SPA_FRACTION(30, 1), minRate = SPA_FRACTION(0, 1), maxRate = SPA_FRACTION(1000, 1);
    const spa_pod* params[1];
    // In an enum choice the first value is the default and is listed again among the alternatives:
    // 5 values for 4 formats.
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                               SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &minSize, &maxSize), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&rate, &minRate, &maxRate)));
    // Without PW_STREAM_FLAG_RT_PROCESS, OnProcess() runs on the loop's thread and not on the
    // real-time one, so it may wait for the mutex and copy a whole picture.
    connected = pw_stream_connect(s.stream, PW_DIRECTION_INPUT, nodeId,
                                  pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
  }
  // Must come before the reset below: stopping the loop joins its thread, which could not finish
  // while this lock is held.
  pw_thread_loop_unlock(s.loop);
  if (connected < 0) {
    stream_.reset();  // the destructor below is not run for a constructor that throws
    throw std::runtime_error("PipeWire: cannot connect to the screen cast stream");
  }
}

// Defined here, where Stream is complete, because the unique_ptr in the header cannot delete an
// incomplete type.
PipeWireScreen::~PipeWireScreen() = default;

bool PipeWireScreen::WaitForFirstFrame(int32_t limitMs) {
  std::unique_lock lock(stream_->mutex);
  // The wait also ends on a loss, so haveFrame is asked again, still under the lock. If a picture
  // came before the loss the answer is true, and BeginScan() reports the loss.
  return stream_->frameCame.wait_for(lock, std::chrono::milliseconds(limitMs), [&] {
    return stream_->haveFrame || !stream_->lost.empty();
  }) && stream_->haveFrame;
}

bool PipeWireScreen::PointerFromMetadata() const {
  std::lock_guard lock(stream_->mutex);
  return stream_->cursorMeta;
}

void PipeWireScreen::BeginScan() {
  std::lock_guard lock(stream_->mutex);
  if (!stream_->lost.empty()) throw std::runtime_error("the screen cast was lost: " + stream_->lost);
  if (!stream_->haveFrame) return;  // the previous snapshot stays
  // The damage that this snapshot brings, for the scan's MarkChangedRows.
  damageKnown_ = stream_->damage.TakeSnapshot(snapshotDamage_);
  SourcePixelFormat format;
  const bool redFirst = stream_->format == SPA_VIDEO_FORMAT_RGBx || stream_->format == SPA_VIDEO_FORMAT_RGBA;
  format.RedMask = redFirst ? 0x0000FF : 0xFF0000;
  format.BlueMask = redFirst ? 0xFF0000 : 0x0000FF;
  if (format.RedMask != format_.RedMask) converter_.reset();
  format_ = format;

  // The recording's size stays what it was at the start, whatever the stream's does (a cast
  // window resized): the two pictures' overlap is copied, the rest is black.
  const Size source{stream_->width, stream_->height};
  const bool sizeChanged = source.Width != snapshotSource_.Width || source.Height != snapshotSource_.Height;
  if (!stream_->fresh && !copyAll_ && !sizeChanged) return;  // a still screen: nothing to copy
  stream_->fresh = false;
  const Rect picture{0, 0, width_, height_};
  const Rect wanted = recordedArea_.Intersection(picture);
  const bool whole = copyAll_ || sizeChanged || !damageKnown_ || snapshotDamage_.size() != size_t(source.Height);
  // Rows copied anew may differ from what the scan last saw there.
  if (sizeChanged || copyAll_) damageKnown_ = false;
  snapshotSource_ = source;
  copyAll_ = false;
  const size_t pictureRow = size_t(width_) * 4, sourceRow = size_t(source.Width) * 4;
  const int32_t overlapRight = std::min(wanted.Right(), source.Width);
  for (int32_t row = wanted.Top; row < wanted.Bottom(); ++row) {
    uint8_t* out = snapshot_.data() + pictureRow * size_t(row) + size_t(wanted.Left) * 4;
    const bool inSource = row < source.Height && wanted.Left < overlapRight;
    if (!whole && (!inSource || !snapshotDamage_[size_t(row)])) continue;
    size_t copied = 0;
    if (inSource) {
      copied = size_t(overlapRight - wanted.Left) * 4;
      std::memcpy(out, stream_->latest.data() + sourceRow * size_t(row) + size_t(wanted.Left) * 4, copied);
      bytesCopied_ += copied;
    }
    std::memset(out + copied, 0, size_t(wanted.Width) * 4 - copied);
  }
}

Rect PipeWireScreen::Open() {
  if (!WaitForFirstFrame(5000)) {
    std::lock_guard lock(stream_->mutex);
    throw std::runtime_error("the screen cast sent no picture" +
                             (stream_->lost.empty()
                                  ? std::string(" within 5 s (some portals send the first one only once something on "
                                                "the screen changes)")
                                  : ": " + stream_->lost));
  }
  {
    // Each recording takes the stream's picture as it is at its start.
    std::lock_guard lock(stream_->mutex);
    width_ = stream_->width;
    height_ = stream_->height;
  }
  snapshot_.assign(size_t(width_) * size_t(height_) * 4, 0);
  recordedArea_ = Rect{0, 0, width_, height_};
  copyAll_ = true;
  BeginScan();
  return Rect{0, 0, width_, height_};
}

void PipeWireScreen::SetRecordedArea(const Rect& area) {
  const Rect wanted = area.Intersection(Rect{0, 0, width_, height_});
  // Rows outside the area copied so far are not in the snapshot: the next scan's BeginScan copies
  // them.
  if (!recordedArea_.Contains(wanted)) copyAll_ = true;
  recordedArea_ = wanted;
}

std::vector<Monitor> PipeWireScreen::Monitors() { return {Monitor{1, "stream", Rect{0, 0, width_, height_}, true}}; }

void PipeWireScreen::QueryPalette(int32_t bitsPerPixel, uint8_t* colourTable) {
  FixedPalette::ForDepth(bitsPerPixel).FillColourTable(colourTable);
}

void PipeWireScreen::GrabRect(const Rect& area, int32_t bitsPerPixel, uint8_t* bits, bool) {
  // The size check also catches a grab made before there is a snapshot.
  if (area.IsEmpty() || !Rect{0, 0, width_, height_}.Contains(area) ||
      snapshot_.size() < size_t(width_) * size_t(height_) * 4)
    throw std::runtime_error("a grab outside the cast screen");
  // Kept from grab to grab and rebuilt only for another depth or after BeginScan() dropped it.
  if (!converter_ || converterBits_ != bitsPerPixel) {
    converter_ = std::make_unique<PixelRowConverter>(format_, bitsPerPixel);
    converterBits_ = bitsPerPixel;
  }
  const size_t outStride = size_t(RowStride(area.Width * bitsPerPixel));
  for (int32_t row = 0; row < area.Height; ++row) {
    // The snapshot has no padding: in a 1920 wide picture, an area at left 10 and top 2 starts at
    // byte (2 * 1920 + 10) * 4 = 15400.
    const uint8_t* in = snapshot_.data() + (size_t(area.Top + row) * size_t(width_) + size_t(area.Left)) * 4;
    converter_->ConvertRow(in, area.Width, bits + outStride * size_t(row));
  }
}

// Returns false when the damage is not known, leaving the marks alone; the caller must then
// compare the rows itself. Marks count from the top of the area: with Top 100, a change in row 105
// sets marks[5]. Marks are only set, never cleared.
bool PipeWireScreen::MarkChangedRows(uint8_t* marks, const Rect& area) {
  if (!damageKnown_ || snapshotDamage_.size() != size_t(height_) || !Rect{0, 0, width_, height_}.Contains(area))
    return false;
  for (int32_t r = 0; r < area.Height; ++r)
    if (snapshotDamage_[size_t(area.Top + r)]) marks[r] = 1;
  // Until the next snapshot nothing more changed.
  std::fill(snapshotDamage_.begin(), snapshotDamage_.end(), 0);
  return true;
}

bool PipeWireScreen::DamageSeen() const {
  std::lock_guard lock(stream_->mutex);
  return stream_->damage.SeenAny();
}

PipeWireScreen::CopiedBytes PipeWireScreen::BytesCopied() const {
  std::lock_guard lock(stream_->mutex);
  return CopiedBytes{stream_->pictures, stream_->bytesCopied, bytesCopied_};
}

// Reads the live position, not one kept with the snapshot, so it may be newer than the picture
// being scanned.
Point PipeWireScreen::PointerPosition() {
  std::lock_guard lock(stream_->mutex);
  return stream_->pointer.Position();
}

}  // namespace quorvane
