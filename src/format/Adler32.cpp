#include "format/Adler32.h"

#ifdef QUORVANE_WITH_LIBDEFLATE
#include <libdeflate.h>
#endif

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUORVANE_ADLER_SSE2 1
#endif

namespace quorvane {

namespace {

constexpr uint32_t Base = 65521;
// The most bytes whose sums cannot overflow 32 bits before the modulo (zlib's NMAX), a
// multiple of 16.
constexpr size_t Block = 5552;

void Scalar(uint32_t& s1, uint32_t& s2, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    s1 += p[i];
    s2 += s1;
  }
}

#ifdef QUORVANE_ADLER_SSE2
uint32_t Sum32(__m128i v) {
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(v));
}

// Over k chunks of 16 bytes x[j][i]: s1 grows by the sum of all bytes; s2 by 16·k·s1 plus, for
// each chunk, 16 times the bytes of the chunks before it and the bytes weighted 16 down to 1.
void Chunks(uint32_t& s1, uint32_t& s2, const uint8_t* p, size_t k) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i weightsLo = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weightsHi = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  __m128i sums = zero, before = zero, weighted = zero;
  for (size_t j = 0; j < k; ++j, p += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    before = _mm_add_epi32(before, sums);
    sums = _mm_add_epi32(sums, _mm_sad_epu8(x, zero));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(x, zero), weightsLo));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(x, zero), weightsHi));
  }
  const uint64_t total = Sum32(sums);
  const uint64_t grown = uint64_t{s2} + 16 * k * uint64_t{s1} + 16 * uint64_t{Sum32(before)} + Sum32(weighted);
  s1 = static_cast<uint32_t>((s1 + total) % Base);
  s2 = static_cast<uint32_t>(grown % Base);
}
#endif

}  // namespace

uint32_t Adler32::Update(uint32_t adler, const uint8_t* data, size_t size) {
#ifdef QUORVANE_WITH_LIBDEFLATE
  // libdeflate's sum uses the widest vectors the processor has.
  if (size > 0) return libdeflate_adler32(adler, data, size);
#endif
  uint32_t s1 = adler & 0xFFFF, s2 = adler >> 16;
  while (size > 0) {
    size_t n = size < Block ? size : Block;
#ifdef QUORVANE_ADLER_SSE2
    const size_t whole = n / 16;
    if (whole) Chunks(s1, s2, data, whole);
    data += whole * 16, size -= whole * 16, n -= whole * 16;
#endif
    Scalar(s1, s2, data, n);
    data += n, size -= n;
    s1 %= Base;
    s2 %= Base;
  }
  return s2 << 16 | s1;
}

}  // namespace quorvane
