#pragma once
// Scales pictures of 0x00RRGGBB words to the export's size (area averaging down, bicubic up),
// before the pointer marks are painted: the player, too, draws its marks at their own size over
// a scaled screen.
#include <cstdint>
#include <vector>

struct SwsContext;

namespace quorvane {

class PictureScaler {
 public:
  PictureScaler(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight);
  ~PictureScaler();
  PictureScaler(const PictureScaler&) = delete;
  PictureScaler& operator=(const PictureScaler&) = delete;

  // Scales `from` (fromWidth words a row) into Picture().
  void Scale(const uint32_t* from);
  std::vector<uint32_t>& Picture() { return picture_; }

 private:
  SwsContext* scale_ = nullptr;
  int32_t fromWidth_, fromHeight_, toWidth_;
  std::vector<uint32_t> picture_;
};

}  // namespace quorvane
