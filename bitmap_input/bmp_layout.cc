#include "bitmap_input/bmp_layout.h"

namespace rgb565pack {
namespace {

void Put(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::array<uint8_t, kPixelArrayStart> EncodeBmpHeader(uint16_t xsize, uint16_t ysize) {
  const uint64_t pixel_bytes = uint64_t{RowStride(xsize)} * ysize;
  const uint64_t file_bytes = kPixelArrayStart + pixel_bytes;
  std::array<uint8_t, kPixelArrayStart> header{};
  uint8_t* h = header.data();
  h[0] = 'B';
  h[1] = 'M';
  // The size fields are 32 bits wide; a picture past 4 GiB cannot state its
  // size, so they keep the low 32 bits (nothing in the served layout uses them).
  Put(h + 2, static_cast<uint32_t>(file_bytes), 4);
  Put(h + 10, kPixelArrayStart, 4);                    // pixel array offset
  Put(h + 14, 40, 4);                                  // information header size
  Put(h + 18, xsize, 4);                               // width
  Put(h + 22, ysize, 4);                               // height, positive: bottom-up
  Put(h + 26, 1, 2);                                   // planes
  Put(h + 28, 24, 2);                                  // bits per pixel
  Put(h + 30, 0, 4);                                   // compression: none
  Put(h + 34, static_cast<uint32_t>(pixel_bytes), 4);  // image size
  Put(h + 38, 2835, 4);                                // 72 dpi, horizontally
  Put(h + 42, 2835, 4);                                // and vertically
  return header;
}

}  // namespace rgb565pack
