// libFuzzer target: the RGB565 routines and the table entry encoding.
//
// Any bytes become a run of pixels, converted by every routine this processor
// runs into a buffer exactly as long as needed (so that AddressSanitizer catches
// a read or write past either end); each result must equal the per-pixel
// formula. The first ten bytes also become a table entry, which must encode to
// those fields, little-endian, and six zero bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "display_data/display_data_writer.h"
#include "display_data/rgb565.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rgb565pack;
  const size_t pixels = size / 3;
  std::unique_ptr<uint8_t[]> bgr(new uint8_t[3 * pixels]);
  if (pixels > 0) std::memcpy(bgr.get(), data, 3 * pixels);
  for (const Rgb565Converter& converter : SupportedRgb565Converters()) {
    std::unique_ptr<uint8_t[]> out(new uint8_t[2 * pixels]);
    converter.convert(bgr.get(), pixels, out.get());
    for (size_t i = 0; i < pixels; ++i) {
      const uint16_t expected = Rgb565(bgr[3 * i], bgr[3 * i + 1], bgr[3 * i + 2]);
      if ((out[2 * i] | out[2 * i + 1] << 8) != expected) std::abort();
    }
  }

  if (size >= 10) {
    TableEntry entry;
    entry.number = static_cast<uint16_t>(data[0] | data[1] << 8);
    entry.xsize = static_cast<uint16_t>(data[2] | data[3] << 8);
    entry.ysize = static_cast<uint16_t>(data[4] | data[5] << 8);
    entry.offset = static_cast<uint32_t>(data[6] | data[7] << 8 | data[8] << 16 |
                                         static_cast<uint32_t>(data[9]) << 24);
    const auto bytes = EncodeTableEntry(entry);
    if (std::memcmp(bytes.data(), data, 10) != 0) std::abort();
    for (size_t i = 10; i < bytes.size(); ++i) {
      if (bytes[i] != 0) std::abort();
    }
  }
  return 0;
}
