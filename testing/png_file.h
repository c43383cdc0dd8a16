// Writes PNG files for the tests: the pictures that users start from, made from
// pixels the test knows, so that what each tool then writes can be checked. The
// pixel data goes into stored (uncompressed) deflate blocks, which every PNG
// reader takes and which keeps this writer short.
#ifndef RGB565PACK_TESTING_PNG_FILE_H_
#define RGB565PACK_TESTING_PNG_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "testing/test_files.h"

namespace rgb565pack::testing {

struct Rgba {
  uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

namespace png_detail {

inline void PutBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

inline uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? 0xEDB88320 ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

inline void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  const std::string typed = type + data;
  out += typed;
  PutBigEndian(out, Crc32(typed));
}

// A PNG of `width` x `height` from its filtered rows (`raw`: each row a filter
// type byte 0, then its samples), of the given bit depth and colour type.
inline void WritePngRows(const std::filesystem::path& path, uint32_t width, uint32_t height,
                         int depth, int colour_type, const std::string& raw) {
  std::string zlib = "\x78\x01";
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const size_t length = raw.size() - at < 65535 ? raw.size() - at : 65535;
    zlib += static_cast<char>(at + length == raw.size() ? 1 : 0);  // last block?
    zlib += {static_cast<char>(length), static_cast<char>(length >> 8), static_cast<char>(~length),
             static_cast<char>(~length >> 8)};
    zlib += raw.substr(at, length);
  }
  uint32_t a = 1, b = 0;  // Adler-32 of the raw bytes
  for (unsigned char byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
  PutBigEndian(zlib, b << 16 | a);

  std::string header;
  PutBigEndian(header, width);
  PutBigEndian(header, height);
  header += {static_cast<char>(depth), static_cast<char>(colour_type), 0, 0, 0};
  std::string file = "\x89PNG\r\n\x1A\n";
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", zlib);
  PutChunk(file, "IEND", "");
  WriteBytes(path, file);
}

}  // namespace png_detail

// `pixels` holds width * height pixels, top row first. With `with_alpha` the
// file is RGBA (colour type 6), otherwise RGB (colour type 2) and alpha is unused.
inline void WritePngFile(const std::filesystem::path& path, uint32_t width, uint32_t height,
                         const std::vector<Rgba>& pixels, bool with_alpha) {
  std::string raw;
  for (uint32_t y = 0; y < height; ++y) {
    raw += '\0';
    for (uint32_t x = 0; x < width; ++x) {
      const Rgba& p = pixels[y * width + x];
      raw += {static_cast<char>(p.red), static_cast<char>(p.green), static_cast<char>(p.blue)};
      if (with_alpha) raw += static_cast<char>(p.alpha);
    }
  }
  png_detail::WritePngRows(path, width, height, 8, with_alpha ? 6 : 2, raw);
}

// An RGB picture of 16 bits per component: `rgb` holds 3 values per pixel, top
// row first.
inline void WritePng16File(const std::filesystem::path& path, uint32_t width, uint32_t height,
                           const std::vector<uint16_t>& rgb) {
  std::string raw;
  for (uint32_t y = 0; y < height; ++y) {
    raw += '\0';
    for (uint32_t i = 0; i < 3 * width; ++i) {
      const uint16_t value = rgb[3 * y * width + i];
      raw += {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
    }
  }
  png_detail::WritePngRows(path, width, height, 16, 2, raw);
}

}  // namespace rgb565pack::testing

#endif  // RGB565PACK_TESTING_PNG_FILE_H_
