/*
 * Turns XRGB words into a PNG file through libpng, one row at a time. The outer Write owns the
 * buffers, the file and the failure record and lends raw pointers to WriteRows. A libpng error
 * goes through Fail to the setjmp in WriteRows, comes back as false and only then becomes an
 * exception.
 */
#include "player/PngWriter.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace quorvane {

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// What libpng said when it gave up, and errno then (a failed write says only "Write Error").
struct PngFailure {
  std::string message;
  int error = 0;
};

// Keeps libpng's own printing off stderr: the caller says what failed, in one line.
[[noreturn]] void Fail(png_structp png, png_const_charp message) {
  // errno is saved first, before the string assignment can allocate and change it.
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  failure->error = errno;
  failure->message = message;
  png_longjmp(png, 1);
}

void Warn(png_structp, png_const_charp) {}

// libpng reports errors by longjmp; everything that needs a destructor lives outside this frame.
bool WriteRows(FILE* f, int32_t width, int32_t height, const PngWriter::RowSource& source, uint32_t* xrgb,
               png_bytep rgb, PngFailure* failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, Fail, Warn);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp yields 0 at first; a later libpng error lands here again with a nonzero value, so one
  // branch frees both structs.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    source(y, xrgb);
    for (int32_t x = 0; x < width; ++x) {
      // 0x00123456 becomes the bytes 12 34 56, as each cast keeps only the low eight bits.
      rgb[3 * x] = static_cast<uint8_t>(xrgb[x] >> 16);
      rgb[3 * x + 1] = static_cast<uint8_t>(xrgb[x] >> 8);
      rgb[3 * x + 2] = static_cast<uint8_t>(xrgb[x]);
    }
    png_write_row(png, rgb);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void PngWriter::Write(const std::string& path, int32_t width, int32_t height, const RowSource& rows,
                      const std::string& shownAs) {
  const std::string& name = shownAs.empty() ? path : shownAs;
  std::vector<uint32_t> xrgb(static_cast<size_t>(width));
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3);
  std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
  if (!f) throw std::runtime_error("cannot create " + name + ": " + std::strerror(errno));
  PngFailure failure;
  // Cleared so that a leftover value is not reported as the cause of a libpng error.
  errno = 0;
  if (!WriteRows(f.get(), width, height, rows, xrgb.data(), rgb.data(), &failure)) {
    const std::string why = failure.error != 0 ? std::strerror(failure.error) : failure.message;
    throw std::runtime_error("cannot write the PNG image " + name + (why.empty() ? "" : ": " + why));
  }
  // Closing flushes buffered bytes, so a full disk may show only here. release() comes first, or
  // the deleter would close the file again.
  if (std::fclose(f.release()) != 0) throw std::runtime_error("cannot write " + name + ": " + std::strerror(errno));
}

void PngWriter::Write(const std::string& path, int32_t width, int32_t height, const std::vector<uint32_t>& xrgb,
                      const std::string& shownAs) {
  // `xrgb` must hold width * height words; row y starts at word y * width.
  Write(
      path, width, height,
      [&](int32_t y, uint32_t* row) { std::copy_n(xrgb.begin() + static_cast<std::ptrdiff_t>(y) * width, width, row); },
      shownAs);
}

}  // namespace quorvane
