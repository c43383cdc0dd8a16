// Makes the bundled example working directory: DIR/BMP_FILE with a few small
// pictures, and an empty DIR/BMP_DATA for rgb565pack to write into.
//   make_example DIR
#include <cstdio>
#include <filesystem>
#include <string>

#include "bitmap_input/bmp_file_writer.h"

namespace {

using rgb565pack::Bgr;

uint8_t Byte(unsigned value) { return static_cast<uint8_t>(value & 0xFF); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_example DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir / "BMP_FILE", error);
  std::filesystem::create_directories(dir / "BMP_DATA", error);
  const auto file = [&](const char* name) { return (dir / "BMP_FILE" / name).string(); };

  // A red-green gradient, an odd size with alignment bytes, colour bars, and a
  // panel-sized picture.
  const bool made =
      rgb565pack::WriteBmpFile(file("000.bmp"), 16, 16,
                               [](unsigned x, unsigned y) {
                                 return Bgr{0, Byte(y * 16), Byte(x * 16)};
                               }) &&
      rgb565pack::WriteBmpFile(file("001.bmp"), 10, 3,
                               [](unsigned x, unsigned y) {
                                 return Bgr{Byte(x * 25), Byte(y * 100), 0x80};
                               }) &&
      rgb565pack::WriteBmpFile(
          file("002.bmp"), 64, 32,
          [](unsigned x, unsigned) {
            const unsigned bar = x / 8;  // eight bars of the 3-bit colours
            return Bgr{Byte(bar & 1 ? 255 : 0), Byte(bar & 2 ? 255 : 0), Byte(bar & 4 ? 255 : 0)};
          }) &&
      rgb565pack::WriteBmpFile(file("003.bmp"), 480, 320, [](unsigned x, unsigned y) {
        return Bgr{Byte(x + y), Byte(x ^ y), Byte(x * y / 64)};
      });
  if (!made) {
    std::fprintf(stderr, "make_example: cannot write the pictures in %s\n", argv[1]);
    return 2;
  }
  return 0;
}
