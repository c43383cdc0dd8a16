/*
 * Each picture is a function from x and y to a colour, handed to WriteBmpFile with a path and a
 * size. The && chain stops at the first failure, so later pictures are not tried and earlier ones
 * stay.
 */
#include "example/example_pictures.h"

#include "program/working_folder.h"
#include "testing/bmp_file_writer.h"

namespace rgb565pack {
namespace {

uint8_t Byte(unsigned value) { return static_cast<uint8_t>(value & 0xFF); }

}  // namespace

bool WriteExamplePictures(const std::string& picture_folder) {
  const auto file = [&](unsigned number) {
    return picture_folder + kPathSeparator + PictureName(number);
  };
  return WriteBmpFile(file(0), 16, 16,
                      [](unsigned x, unsigned y) {
                        return Bgr{0, Byte(y * 16), Byte(x * 16)};
                      }) &&
         WriteBmpFile(file(1), 10, 3,
                      [](unsigned x, unsigned y) {
                        return Bgr{Byte(x * 25), Byte(y * 100), 0x80};
                      }) &&
         WriteBmpFile(file(2), 64, 32,
                      [](unsigned x, unsigned) {
                        const unsigned bar = x / 8;  // eight bars of the 3-bit colours
                        // Bits 0, 1 and 2 of bar switch blue, green and red: x = 40 gives bar 5,
                        // magenta.
                        return Bgr{Byte(bar & 1 ? 255 : 0), Byte(bar & 2 ? 255 : 0),
                                   Byte(bar & 4 ? 255 : 0)};
                      }) &&
         WriteBmpFile(file(3), 320, 240, [](unsigned x, unsigned y) {
           // Byte wraps large values: x = 319, y = 239 gives x + y = 558, stored as 46.
           return Bgr{Byte(x + y), Byte(x ^ y), Byte(x * y / 64)};
         });
}

}  // namespace rgb565pack
