#include "display_data/rgb565.h"

#include <array>

#if defined(__GNUC__) && defined(__x86_64__)
#define RGB565PACK_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace rgb565pack {
namespace {

void ConvertScalar(const uint8_t* bgr, size_t pixel_count, uint8_t* out) {
  for (size_t i = 0; i < pixel_count; ++i) {
    const uint16_t value = Rgb565(bgr[3 * i], bgr[3 * i + 1], bgr[3 * i + 2]);
    out[2 * i] = static_cast<uint8_t>(value & 0xFF);
    out[2 * i + 1] = static_cast<uint8_t>(value >> 8);
  }
}

#if RGB565PACK_X86_KERNELS
// The vector kernels work on eight pixels (24 bytes) per 128-bit lane. Byte
// shuffles put each pixel's green and red into one 16-bit lane as
// (red << 8 | green), and its blue into another; then
//   value = (lane & 0xF800) | (lane & 0x00FC) << 3 | blue >> 3.
// A lane's 24 bytes come from two overlapping 16-byte loads, at byte 0 (pixels
// 0-4) and at byte 8 (pixels 5-7), so nothing past the pixels is read. Whatever
// is left over at the end of a run goes through the scalar loop.
#define RGB565PACK_SHUFFLES(set)                                                                 \
  const auto green_red_low = set(1, 2, 4, 5, 7, 8, 10, 11, 13, 14, -1, -1, -1, -1, -1, -1);      \
  const auto green_red_high = set(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 8, 9, 11, 12, 14, 15); \
  const auto blue_low = set(0, -1, 3, -1, 6, -1, 9, -1, 12, -1, -1, -1, -1, -1, -1, -1);         \
  const auto blue_high = set(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 7, -1, 10, -1, 13, -1)

__attribute__((target("ssse3"))) void ConvertSsse3(const uint8_t* bgr, size_t pixel_count,
                                                   uint8_t* out) {
  RGB565PACK_SHUFFLES(_mm_setr_epi8);
  const __m128i red_mask = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i green_mask = _mm_set1_epi16(0x00FC);
  size_t i = 0;
  for (; i + 8 <= pixel_count; i += 8) {
    const uint8_t* in = bgr + 3 * i;
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
    const __m128i green_red =
        _mm_or_si128(_mm_shuffle_epi8(low, green_red_low), _mm_shuffle_epi8(high, green_red_high));
    const __m128i blue =
        _mm_or_si128(_mm_shuffle_epi8(low, blue_low), _mm_shuffle_epi8(high, blue_high));
    const __m128i value =
        _mm_or_si128(_mm_or_si128(_mm_and_si128(green_red, red_mask),
                                  _mm_slli_epi16(_mm_and_si128(green_red, green_mask), 3)),
                     _mm_srli_epi16(blue, 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), value);
  }
  ConvertScalar(bgr + 3 * i, pixel_count - i, out + 2 * i);
}

__attribute__((target("avx2"))) inline __m256i LoadLanes(const uint8_t* low, const uint8_t* high) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// Two lanes: pixels 0-7 in the low one, pixels 8-15 in the high one.
__attribute__((target("avx2"))) void ConvertAvx2(const uint8_t* bgr, size_t pixel_count,
                                                 uint8_t* out) {
#define RGB565PACK_BOTH_LANES(...) _mm256_setr_epi8(__VA_ARGS__, __VA_ARGS__)
  RGB565PACK_SHUFFLES(RGB565PACK_BOTH_LANES);
#undef RGB565PACK_BOTH_LANES
  const __m256i red_mask = _mm256_set1_epi16(static_cast<short>(0xF800));
  const __m256i green_mask = _mm256_set1_epi16(0x00FC);
  size_t i = 0;
  for (; i + 16 <= pixel_count; i += 16) {
    const uint8_t* in = bgr + 3 * i;
    const __m256i low = LoadLanes(in, in + 24);
    const __m256i high = LoadLanes(in + 8, in + 32);
    const __m256i green_red = _mm256_or_si256(_mm256_shuffle_epi8(low, green_red_low),
                                              _mm256_shuffle_epi8(high, green_red_high));
    const __m256i blue =
        _mm256_or_si256(_mm256_shuffle_epi8(low, blue_low), _mm256_shuffle_epi8(high, blue_high));
    const __m256i value = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(green_red, red_mask),
                        _mm256_slli_epi16(_mm256_and_si256(green_red, green_mask), 3)),
        _mm256_srli_epi16(blue, 3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), value);
  }
  ConvertSsse3(bgr + 3 * i, pixel_count - i, out + 2 * i);
}
#undef RGB565PACK_SHUFFLES

// AVX-512 with VBMI: 32 pixels (96 bytes) a step, with no lanes to work around.
// Two byte permutes over the 128 bytes of two registers pick, for each pixel's
// 16-bit lane, (red << 8 | green) and (blue), the second with its high bytes
// zeroed by a mask; then the same formula as above. The second load is masked
// to the 32 bytes that belong to the step, so nothing past the pixels is read.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void ConvertAvx512(const uint8_t* bgr,
                                                                          size_t pixel_count,
                                                                          uint8_t* out) {
  alignas(64) uint8_t green_red_index[64], blue_index[64];
  for (int i = 0; i < 32; ++i) {
    green_red_index[2 * i] = static_cast<uint8_t>(3 * i + 1);
    green_red_index[2 * i + 1] = static_cast<uint8_t>(3 * i + 2);
    blue_index[2 * i] = static_cast<uint8_t>(3 * i);
    blue_index[2 * i + 1] = 0;  // zeroed by the mask
  }
  const __m512i green_red_picks = _mm512_load_si512(green_red_index);
  const __m512i blue_picks = _mm512_load_si512(blue_index);
  const __mmask64 low_bytes = 0x5555555555555555ull;
  const __mmask64 last_32_bytes = 0xFFFFFFFFull;
  const __m512i red_mask = _mm512_set1_epi16(static_cast<short>(0xF800));
  const __m512i green_mask = _mm512_set1_epi16(0x00FC);
  size_t i = 0;
  for (; i + 32 <= pixel_count; i += 32) {
    const uint8_t* in = bgr + 3 * i;
    const __m512i low = _mm512_loadu_si512(in);
    const __m512i high = _mm512_maskz_loadu_epi8(last_32_bytes, in + 64);
    const __m512i green_red = _mm512_permutex2var_epi8(low, green_red_picks, high);
    const __m512i blue = _mm512_maskz_permutex2var_epi8(low_bytes, low, blue_picks, high);
    const __m512i value = _mm512_or_si512(
        _mm512_or_si512(_mm512_and_si512(green_red, red_mask),
                        _mm512_slli_epi16(_mm512_and_si512(green_red, green_mask), 3)),
        _mm512_srli_epi16(blue, 3));
    _mm512_storeu_si512(out + 2 * i, value);
  }
  ConvertAvx2(bgr + 3 * i, pixel_count - i, out + 2 * i);
}

bool HasAvx512Vbmi() {
  return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
}
#endif

}  // namespace

namespace {

// Widening by table. Each widened component takes its bits from one byte of
// the value or the other, never from a carry between them:
//   blue  b5 << 3 | b5 >> 2             the low byte's bits 0-4
//   green g6 << 2 | g6 >> 4, g6 = bits 5-10: bits 2-4 from the low byte's
//         bits 5-7, bits 5-7 and 0-1 from the high byte's bits 0-2 and 1-2
//   red   r5 << 3 | r5 >> 2             the high byte's bits 3-7
// so a pixel's blue, green and red (bytes 0, 1 and 2 of a word) are the OR of
// one entry for its low byte and one for its high byte: two tables of 256.
struct WideningTables {
  std::array<uint32_t, 256> low{}, high{};
};

constexpr WideningTables MakeWideningTables() {
  WideningTables tables;
  for (unsigned byte = 0; byte < 256; ++byte) {
    const unsigned blue = byte & 0x1F, green_low = byte >> 5;  // g6's bits 0-2
    tables.low[byte] = (blue << 3 | blue >> 2) | (green_low << 2) << 8;
    const unsigned green_high = byte & 7, red = byte >> 3;  // g6's bits 3-5
    tables.high[byte] = (green_high << 5 | green_high >> 1) << 8 | (red << 3 | red >> 2) << 16;
  }
  return tables;
}

constexpr WideningTables kWidening = MakeWideningTables();

}  // namespace

void WidenRgb565ToBgr(const uint8_t* rgb565, size_t pixel_count, uint8_t* bgr_out) {
  for (size_t i = 0; i < pixel_count; ++i) {
    const uint32_t bgr = kWidening.low[rgb565[2 * i]] | kWidening.high[rgb565[2 * i + 1]];
    bgr_out[3 * i] = static_cast<uint8_t>(bgr);
    bgr_out[3 * i + 1] = static_cast<uint8_t>(bgr >> 8);
    bgr_out[3 * i + 2] = static_cast<uint8_t>(bgr >> 16);
  }
}

std::vector<Rgb565Converter> SupportedRgb565Converters() {
  std::vector<Rgb565Converter> converters = {{"scalar", ConvertScalar}};
#if RGB565PACK_X86_KERNELS
  if (__builtin_cpu_supports("ssse3")) converters.push_back({"ssse3", ConvertSsse3});
  if (__builtin_cpu_supports("avx2")) converters.push_back({"avx2", ConvertAvx2});
  if (HasAvx512Vbmi()) converters.push_back({"avx512vbmi", ConvertAvx512});
#endif
  return converters;
}

Rgb565Converter FastestRgb565Converter() {
#if RGB565PACK_X86_KERNELS
  if (HasAvx512Vbmi()) return {"avx512vbmi", ConvertAvx512};
  if (__builtin_cpu_supports("avx2")) return {"avx2", ConvertAvx2};
  if (__builtin_cpu_supports("ssse3")) return {"ssse3", ConvertSsse3};
#endif
  return {"scalar", ConvertScalar};
}

void ConvertPixelsToRgb565(const uint8_t* bgr, size_t pixel_count, uint8_t* rgb565_out) {
  // Chosen on every call, which is per block of pixels, so that the same binary
  // runs on any x86-64 with the best kernel it has.
  FastestRgb565Converter().convert(bgr, pixel_count, rgb565_out);
}

void SwapRgb565Bytes(uint8_t* pixels, size_t pixel_count) {
  // A plain loop: the compiler makes vector code of it.
  for (size_t i = 0; i < pixel_count; ++i) {
    const uint8_t low = pixels[2 * i];
    pixels[2 * i] = pixels[2 * i + 1];
    pixels[2 * i + 1] = low;
  }
}

}  // namespace rgb565pack
