// What rgb565pack makes of any file, for the tests: the file read as the served
// BMP layout (bmp_layout.h), with every byte past its end read as 0.
#ifndef RGB565PACK_TESTING_SERVED_LAYOUT_H_
#define RGB565PACK_TESTING_SERVED_LAYOUT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap_input/bmp_layout.h"
#include "display_data/rgb565.h"

namespace rgb565pack::testing {

// The file's pixels in display order, 3 bytes each (blue, green, red).
inline std::vector<uint8_t> PixelsAsServedLayout(const std::string& file) {
  const auto byte = [&](uint64_t at) { return at < file.size() ? uint8_t(file[at]) : 0; };
  const unsigned xsize = byte(18) | byte(19) << 8;
  const unsigned ysize = byte(22) | byte(23) << 8;
  std::vector<uint8_t> pixels;
  for (unsigned y = 0; y < ysize; ++y) {
    const uint64_t row_start = kPixelArrayStart + uint64_t{ysize - 1 - y} * RowStride(xsize);
    for (unsigned i = 0; i < 3 * xsize; ++i) pixels.push_back(byte(row_start + i));
  }
  return pixels;
}

// The BMPDATA.BIN bytes of pixels given as 3 bytes each (blue, green, red).
inline std::string Rgb565Bytes(const std::vector<uint8_t>& bgr) {
  std::string bytes;
  for (size_t i = 0; i + 2 < bgr.size(); i += 3) {
    // The format, written out: red in bits 15-11, green 10-5, blue 4-0.
    const unsigned value = (bgr[i + 2] >> 3) << 11 | (bgr[i + 1] >> 2) << 5 | bgr[i] >> 3;
    bytes += {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  }
  return bytes;
}

}  // namespace rgb565pack::testing

#endif  // RGB565PACK_TESTING_SERVED_LAYOUT_H_
