/*
 * Tells PNG, JPEG and WebP apart by their opening bytes, then steps through the chunks or segments
 * until one yields a note. The walk stops without a note at image data (PNG, JPEG), or where the
 * given bytes run out, so a cut-off buffer is read only as far as it goes.
 */
#include "picture_input/colour_note.h"

#include <cstdio>
#include <cstring>

namespace rgb565pack {
namespace {

uint32_t Big32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

constexpr uint32_t kSrgbGamma = 45455;  // 1 / 2.2, as PNG stores it

std::string PngNote(const uint8_t* bytes, size_t length) {
  for (size_t at = 8; at + 8 <= length;) {
    const uint32_t size = Big32(bytes + at);
    const uint8_t* type = bytes + at + 4;
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
    if (std::memcmp(type, "iCCP", 4) == 0) return "an ICC colour profile";
    if (std::memcmp(type, "gAMA", 4) == 0 && size == 4 && at + 12 <= length) {
      const uint32_t gamma = Big32(bytes + at + 8);
      // An sRGB gamma does not end the walk: an iCCP chunk after it is still found.
      if (gamma != kSrgbGamma) {
        char words[64];
        std::snprintf(words, sizeof words, "a gamma of %.5f, not sRGB's", gamma / 100000.0);
        return words;
      }
    }
    // In 64 bits: a size near 2^32 wraps in 32, and the walk would stand still.
    const uint64_t next = uint64_t{at} + 12 + size;
    // The 12 is the size, type and CRC fields: an IHDR of 13 bytes at 8 leads to 33. Past this
    // check, next fits size_t.
    if (next > length) break;
    at = static_cast<size_t>(next);
  }
  return "";
}

std::string JpegNote(const uint8_t* bytes, size_t length) {
  for (size_t at = 2; at + 4 <= length && bytes[at] == 0xFF;) {
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xDA || marker == 0xD9) break;  // the scan, or the end
    const size_t size = size_t{bytes[at + 2]} << 8 | bytes[at + 3];
    if (marker == 0xE2 && at + 4 + 12 <= length &&
        std::memcmp(bytes + at + 4, "ICC_PROFILE\0", 12) == 0) {
      return "an ICC colour profile";
    }
    // The size counts its own two bytes but not the marker's. Even a size of 0 moves on by 2, so
    // the loop ends.
    at += 2 + size;
  }
  return "";
}

std::string WebpNote(const uint8_t* bytes, size_t length) {
  for (size_t at = 12; at + 8 <= length;) {
    if (std::memcmp(bytes + at, "ICCP", 4) == 0) return "an ICC colour profile";
    const uint32_t size = uint32_t{bytes[at + 4]} | uint32_t{bytes[at + 5]} << 8 |
                          uint32_t{bytes[at + 6]} << 16 | uint32_t{bytes[at + 7]} << 24;
    // RIFF pads odd chunks to an even length: a size of 5 advances 14 bytes.
    const uint64_t next = uint64_t{at} + 8 + size + (size & 1);  // as for PNG
    if (next > length) break;
    at = static_cast<size_t>(next);
  }
  return "";
}

}  // namespace

std::string ColourNote(const uint8_t* bytes, size_t length) {
  if (length >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0) return PngNote(bytes, length);
  if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return JpegNote(bytes, length);
  if (length >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 &&
      std::memcmp(bytes + 8, "WEBP", 4) == 0) {
    return WebpNote(bytes, length);
  }
  return "";
}

}  // namespace rgb565pack
