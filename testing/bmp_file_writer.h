// Writes pictures as BMP files in the layout that rgb565pack reads (see
// bmp_layout.h), one row at a time. The tests, the bundled example and the
// benchmark make their pictures with it.
#ifndef RGB565PACK_TESTING_BMP_FILE_WRITER_H_
#define RGB565PACK_TESTING_BMP_FILE_WRITER_H_

#include <cstdint>
#include <functional>
#include <string>

namespace rgb565pack {

struct Bgr {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
};

// The colour at column x of row y, y = 0 being the top row.
using PixelFunction = std::function<Bgr(unsigned x, unsigned y)>;

// Writes the file; every alignment byte is `alignment_byte`. Returns false when
// the file could not be written whole.
bool WriteBmpFile(const std::string& path, uint16_t xsize, uint16_t ysize,
                  const PixelFunction& pixel, uint8_t alignment_byte = 0);

}  // namespace rgb565pack

#endif  // RGB565PACK_TESTING_BMP_FILE_WRITER_H_
