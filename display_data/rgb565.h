// RGB565: the display's 16-bit pixel, and the conversion of 24-bit BMP pixels to it.
//
// A value holds red in bits 15-11, green in bits 10-5 and blue in bits 4-0. Each
// 8-bit component keeps its top bits; the dropped low bits are discarded, with no
// rounding, dithering or colour correction. Stored, a value is two bytes, low byte
// first, or high byte first where the pair was packed so (byte_order.h).
#ifndef RGB565PACK_DISPLAY_DATA_RGB565_H_
#define RGB565PACK_DISPLAY_DATA_RGB565_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rgb565pack {

constexpr uint16_t Rgb565(uint8_t blue, uint8_t green, uint8_t red) {
  return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

// The other way, for previews: each 5- or 6-bit component widened to 8 bits by
// repeating its top bits below it (r8 = r5 << 3 | r5 >> 2, g8 = g6 << 2 | g6 >> 4),
// so that full intensity stays 255 and black stays 0. Converts `pixel_count`
// values of 2 bytes each, low byte first, into 3 bytes each (blue, green, red).
void WidenRgb565ToBgr(const uint8_t* rgb565, size_t pixel_count, uint8_t* bgr_out);

// Converts `pixel_count` pixels of 3 bytes each (blue, green, red) into
// `2 * pixel_count` bytes of RGB565 values, each low byte first. The two
// buffers must not overlap.
// Uses the fastest routine that this processor supports (vector kernels on
// x86-64: AVX-512 VBMI, AVX2 or SSSE3; a plain loop elsewhere); they all give
// the same bytes.
void ConvertPixelsToRgb565(const uint8_t* bgr, size_t pixel_count, uint8_t* rgb565_out);

// Turns `pixel_count` stored values of 2 bytes each from one byte order to the
// other, in place: low byte first to high byte first, and back.
void SwapRgb565Bytes(uint8_t* pixels, size_t pixel_count);

// Every routine this processor can run, by name, so that tests and benchmarks
// can reach each of them.
struct Rgb565Converter {
  const char* name;
  void (*convert)(const uint8_t* bgr, size_t pixel_count, uint8_t* rgb565_out);
};
std::vector<Rgb565Converter> SupportedRgb565Converters();
// The one that ConvertPixelsToRgb565 uses on this processor.
Rgb565Converter FastestRgb565Converter();

}  // namespace rgb565pack

#endif  // RGB565PACK_DISPLAY_DATA_RGB565_H_
