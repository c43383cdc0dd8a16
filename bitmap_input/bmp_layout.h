// The one BMP layout that rgb565pack reads: bottom-up, uncompressed, 24 bits per
// pixel, a 14-byte file header, a 40-byte information header and no colour table.
// The code and the tests call it "the served layout"; the README calls it "the
// layout rgb565pack reads".
//
//   byte  0, 18 bytes: file header and the start of the information header
//   byte 18,  2 bytes: xsize, the low 16 bits of the width field
//   byte 20,  2 bytes: the high 16 bits of the width field (ignored)
//   byte 22,  2 bytes: ysize, the low 16 bits of the height field
//   byte 24, 30 bytes: the rest of the information header
//   byte 54:           the pixel array, row stride * ysize bytes
//
// A pixel is 3 bytes: blue, green, red. Rows are stored bottom row first; each
// holds 3 * xsize pixel bytes and then 0 to 3 alignment bytes, so that every row
// starts a multiple of 4 bytes after byte 54. Multi-byte values are little-endian.
// The reader takes no other header field. What differs from this layout is only
// described, for a warning (DescribeLayoutDifferences): the picture is read as
// if it had the layout all the same.
#ifndef RGB565PACK_BITMAP_INPUT_BMP_LAYOUT_H_
#define RGB565PACK_BITMAP_INPUT_BMP_LAYOUT_H_

#include <array>
#include <cstdint>
#include <string>

namespace rgb565pack {

constexpr uint64_t kPixelArrayStart = 54;
constexpr int kSizeHeaderBytes = 24;  // the bytes that hold xsize and ysize
constexpr int kBytesPerPixel = 3;

constexpr uint32_t RowStride(uint16_t xsize) {
  return (kBytesPerPixel * uint32_t{xsize} + 3) / 4 * 4;
}

// A complete 54-byte header of the layout above, every field filled in as image
// viewers expect, for a picture of xsize * ysize pixels.
std::array<uint8_t, kPixelArrayStart> EncodeBmpHeader(uint16_t xsize, uint16_t ysize);

// Where a picture file differs from the layout above, in words for a person,
// each difference with the value that the file holds, e.g. "1 bit per pixel,
// pixels at byte 146 and a 124-byte header"; empty when the file has the layout.
// `file_start` holds the file's first min(file_bytes, 54) bytes. Only what
// changes the pixels counts: the signature, the pixel array's offset, the
// information header's size, width and height out of range (a negative height
// is a top-down picture), planes, bits per pixel, compression, and a file that
// ends before its pixel array does. A file without the "BM" signature is not a
// BMP at all, and only that is said of it.
std::string DescribeLayoutDifferences(const uint8_t* file_start, uint64_t file_bytes);

// What a warning about such a picture tells the user to do.
constexpr char kLayoutAdvice[] =
    "it was converted as a plain 24-bit BMP and will not look right: save it as a 24-bit "
    "BMP with its rows stored bottom-up and without colour space information (README: "
    "Preparing pictures)";

}  // namespace rgb565pack

#endif  // RGB565PACK_BITMAP_INPUT_BMP_LAYOUT_H_
