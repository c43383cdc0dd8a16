#include "bitmap_input/bmp_layout.h"

#include <cstdio>
#include <vector>

#include "files/little_endian.h"

namespace rgb565pack {
namespace {

const char* CompressionName(uint32_t compression) {
  switch (compression) {
    case 1:
      return "RLE8";
    case 2:
      return "RLE4";
    case 3:
      return "bit fields";
    case 4:
      return "JPEG";
    case 5:
      return "PNG";
    case 6:
      return "alpha bit fields";
    default:
      return "unknown";
  }
}

// "a", "a and b", "a, b and c".
std::string JoinAsList(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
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
  PutLittleEndian(h + 2, static_cast<uint32_t>(file_bytes), 4);
  PutLittleEndian(h + 10, kPixelArrayStart, 4);                    // pixel array offset
  PutLittleEndian(h + 14, 40, 4);                                  // information header size
  PutLittleEndian(h + 18, xsize, 4);                               // width
  PutLittleEndian(h + 22, ysize, 4);                               // height, positive: bottom-up
  PutLittleEndian(h + 26, 1, 2);                                   // planes
  PutLittleEndian(h + 28, 24, 2);                                  // bits per pixel
  PutLittleEndian(h + 30, 0, 4);                                   // compression: none
  PutLittleEndian(h + 34, static_cast<uint32_t>(pixel_bytes), 4);  // image size
  PutLittleEndian(h + 38, 2835, 4);                                // 72 dpi, horizontally
  PutLittleEndian(h + 42, 2835, 4);                                // and vertically
  return header;
}

std::string DescribeLayoutDifferences(const uint8_t* file_start, uint64_t file_bytes) {
  if (file_bytes < kPixelArrayStart) {
    return "only " + std::to_string(file_bytes) + " bytes, fewer than the " +
           std::to_string(kPixelArrayStart) + " of a BMP header";
  }
  const uint8_t* h = file_start;
  if (h[0] != 'B' || h[1] != 'M') {
    char first[16];
    std::snprintf(first, sizeof first, "%02X %02X %02X %02X", h[0], h[1], h[2], h[3]);
    return std::string("no BMP signature (it starts with ") + first + ", not 42 4D)";
  }
  std::vector<std::string> differences;
  const uint32_t header_bytes = GetLittleEndian(h + 14, 4);
  const uint32_t pixels_at = GetLittleEndian(h + 10, 4);
  if (header_bytes == 12) {
    // OS/2's first header: 16-bit sides at bytes 18 and 20, its bits per
    // pixel at 24. Nothing of it is where the layout has it.
    differences.push_back("an OS/2 header (12 bytes) for " +
                          std::to_string(GetLittleEndian(h + 18, 2)) + " x " +
                          std::to_string(GetLittleEndian(h + 20, 2)) + " pixels of " +
                          std::to_string(GetLittleEndian(h + 24, 2)) + " bits, pixels at byte " +
                          std::to_string(pixels_at));
    return JoinAsList(differences);
  }
  if (header_bytes != 16 && header_bytes != 40 && header_bytes != 52 && header_bytes != 56 &&
      header_bytes != 64 && header_bytes != 108 && header_bytes != 124) {
    // No BMP has such a header: what follows its size cannot be read.
    return "an information header of " + std::to_string(header_bytes) +
           " bytes, which no kind of BMP has";
  }
  const uint32_t bits_per_pixel = GetLittleEndian(h + 28, 2);
  if (bits_per_pixel != 8 * kBytesPerPixel) {
    differences.push_back(std::to_string(bits_per_pixel) +
                          (bits_per_pixel == 1 ? " bit per pixel" : " bits per pixel"));
  }
  if (const uint32_t compression = GetLittleEndian(h + 30, 4); compression != 0) {
    differences.push_back("compression " + std::to_string(compression) + " (" +
                          CompressionName(compression) + ")");
  }
  if (pixels_at != kPixelArrayStart) {
    differences.push_back("pixels at byte " + std::to_string(pixels_at));
  }
  if (header_bytes == 16 || header_bytes == 64) {
    differences.push_back("an OS/2 2.x information header (" + std::to_string(header_bytes) +
                          " bytes)");
  } else if (header_bytes != 40) {
    differences.push_back("a " + std::to_string(header_bytes) + "-byte information header");
  }
  if (const auto width = static_cast<int32_t>(GetLittleEndian(h + 18, 4));
      width < 0 || width > 0xFFFF) {
    differences.push_back("a width of " + std::to_string(width));
  }
  if (const auto height = static_cast<int32_t>(GetLittleEndian(h + 22, 4)); height < 0) {
    // Only the low 16 bits are read, so a top-down picture is not flipped: it
    // becomes 65,536 - |height| rows tall, and mostly black.
    differences.push_back("a height of " + std::to_string(height) +
                          " (stored top row first: its low 16 bits make it " +
                          std::to_string(GetLittleEndian(h + 22, 2)) +
                          " rows tall, mostly black)");
  } else if (height > 0xFFFF) {
    differences.push_back("a height of " + std::to_string(height));
  }
  if (const uint32_t planes = GetLittleEndian(h + 26, 2); planes != 1) {
    differences.push_back(std::to_string(planes) + " planes");
  }
  const uint64_t pixel_array_end =
      kPixelArrayStart + uint64_t{RowStride(static_cast<uint16_t>(GetLittleEndian(h + 18, 2)))} *
                             GetLittleEndian(h + 22, 2);
  if (file_bytes < pixel_array_end) {
    differences.push_back("only " + std::to_string(file_bytes) + " of the " +
                          std::to_string(pixel_array_end) +
                          " bytes that its size needs (the missing pixels come out black)");
  }
  return JoinAsList(differences);
}

}  // namespace rgb565pack
