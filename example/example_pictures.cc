#include "example/example_pictures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "program/working_folder.h"
#include "testing/bmp_file_writer.h"
#include "testing/png_file.h"

namespace rgb565pack {
namespace {

uint8_t Byte(unsigned value) { return static_cast<uint8_t>(value & 0xFF); }

// The four pictures of both sets, by their place in the numbered series.
bool WriteExamplePicture(unsigned number, const std::string& path) {
  switch (number) {
    case 0:
      return WriteBmpFile(path, 16, 16, [](unsigned x, unsigned y) {
        return Bgr{0, Byte(y * 16), Byte(x * 16)};
      });
    case 1:
      return WriteBmpFile(path, 10, 3, [](unsigned x, unsigned y) {
        return Bgr{Byte(x * 25), Byte(y * 100), 0x80};
      });
    case 2:
      return WriteBmpFile(path, 64, 32, [](unsigned x, unsigned) {
        const unsigned bar = x / 8;  // eight bars of the 3-bit colours
        return Bgr{Byte(bar & 1 ? 255 : 0), Byte(bar & 2 ? 255 : 0), Byte(bar & 4 ? 255 : 0)};
      });
    default:
      return WriteBmpFile(path, 320, 240, [](unsigned x, unsigned y) {
        return Bgr{Byte(x + y), Byte(x ^ y), Byte(x * y / 64)};
      });
  }
}

// An orange disc on a 24 x 24 transparent square, its edge a pixel wide and
// partly transparent, so that the background shows through as the README says.
bool WriteBadge(const std::string& path) {
  constexpr uint32_t kSide = 24;
  std::vector<testing::Rgba> pixels(kSide * kSide);
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      const double distance = std::hypot(x + 0.5 - kSide / 2.0, y + 0.5 - kSide / 2.0);
      const double cover = std::clamp(10.5 - distance, 0.0, 1.0);
      pixels[y * kSide + x] = {255, Byte(120 + 4 * y), 0, static_cast<uint8_t>(cover * 255)};
    }
  }
  testing::WritePngFile(path, kSide, kSide, pixels, true);
  std::error_code error;
  return std::filesystem::file_size(path, error) > 0 && !error;
}

}  // namespace

bool WriteExamplePictures(const std::string& picture_folder) {
  for (unsigned number = 0; number < 4; ++number) {
    if (!WriteExamplePicture(number, picture_folder + kPathSeparator + PictureName(number))) {
      return false;
    }
  }
  return true;
}

bool WriteNamedExamplePictures(const std::string& folder, bool with_png) {
  const char* const names[] = {"icon 2.bmp", "icon 10.bmp", "colour bars.bmp", "splash screen.bmp"};
  for (unsigned number = 0; number < 4; ++number) {
    if (!WriteExamplePicture(number, folder + kPathSeparator + names[number])) return false;
  }
  return !with_png || WriteBadge(folder + kPathSeparator + "badge.png");
}

}  // namespace rgb565pack
