/*
 * Writes a BMP file from a function that gives each pixel's colour, holding one row in memory.
 */
#include "testing/bmp_file_writer.h"

#include <cstdio>
#include <vector>

#include "bitmap_input/bmp_layout.h"

namespace rgb565pack {

bool WriteBmpFile(const std::string& path, uint16_t xsize, uint16_t ysize,
                  const PixelFunction& pixel, uint8_t alignment_byte) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const auto header = EncodeBmpHeader(xsize, ysize);
  bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
  // One buffer serves all rows: the loop overwrites only the first 3 * xsize bytes, so the
  // alignment bytes keep this value.
  std::vector<uint8_t> row(RowStride(xsize), alignment_byte);
  for (unsigned stored_row = 0; stored_row < ysize && written; ++stored_row) {
    const unsigned y = ysize - 1u - stored_row;  // stored bottom row first
    for (unsigned x = 0; x < xsize; ++x) {
      const Bgr colour = pixel(x, y);
      row[3 * x] = colour.blue;
      row[3 * x + 1] = colour.green;
      row[3 * x + 2] = colour.red;
    }
    written = std::fwrite(row.data(), 1, row.size(), file) == row.size();
  }
  // fclose comes first, so the file is closed even after a failed write.
  return std::fclose(file) == 0 && written;
}

}  // namespace rgb565pack
