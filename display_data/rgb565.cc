#include "display_data/rgb565.h"

namespace rgb565pack {

void ConvertPixelsToRgb565(const uint8_t* bgr, size_t pixel_count, uint8_t* rgb565_out) {
  for (size_t i = 0; i < pixel_count; ++i) {
    const uint16_t value = Rgb565(bgr[3 * i], bgr[3 * i + 1], bgr[3 * i + 2]);
    rgb565_out[2 * i] = static_cast<uint8_t>(value & 0xFF);
    rgb565_out[2 * i + 1] = static_cast<uint8_t>(value >> 8);
  }
}

}  // namespace rgb565pack
