/*
 * Holds one libswscale context, set up once for fixed sizes and used again for each picture. The
 * result goes to a buffer the object owns, so the next Scale() overwrites it.
 */
#include "export/PictureScaler.h"

#include "export/FfmpegHandles.h"

namespace quorvane {

PictureScaler::PictureScaler(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight)
    : fromWidth_(fromWidth),
      fromHeight_(fromHeight),
      toWidth_(toWidth),
      picture_(static_cast<size_t>(toWidth) * toHeight) {
  // Only the widths choose the method; an equal width takes bicubic even when the height shrinks.
  const int method = toWidth < fromWidth ? SWS_AREA : SWS_BICUBIC;
  scale_ = sws_getContext(fromWidth, fromHeight, AV_PIX_FMT_BGR0, toWidth, toHeight, AV_PIX_FMT_BGR0, method, nullptr,
                          nullptr, nullptr);
  if (!scale_)
    throw ExportError("cannot scale pictures to " + std::to_string(toWidth) + "x" + std::to_string(toHeight));
}

PictureScaler::~PictureScaler() { sws_freeContext(scale_); }

void PictureScaler::Scale(const uint32_t* from) {
  const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(from)};
  // The rows of `from` must follow each other without padding.
  const int srcStride[1] = {fromWidth_ * 4};
  uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(picture_.data())};
  const int dstStride[1] = {toWidth_ * 4};
  sws_scale(scale_, src, srcStride, 0, fromHeight_, dst, dstStride);
}

}  // namespace quorvane
