// TABLE.BIN, the image table file: its entry, and the one encoder and decoder
// of it. The writer (display_data_writer.h) and every reader (rgb565unpack)
// share this, so the layout is written down once, here.
//
// One 16-byte entry per picture, in picture-number order: entry k starts at
// byte 16 * k and describes picture k. No header, count or terminator. Fields
// are unsigned, little-endian and packed with no gaps:
//   byte  0, 2 bytes: number    the picture number, 0 to 999
//   byte  2, 2 bytes: xsize     width in pixels
//   byte  4, 2 bytes: ysize     height in pixels
//   byte  6, 4 bytes: offset    where the picture's first pixel sits in
//                               BMPDATA.BIN: the sum of 2 * xsize * ysize over
//                               all earlier pictures (not on a 4-byte boundary)
//   byte 10, 6 bytes: reserved  zero
#ifndef RGB565PACK_DISPLAY_DATA_TABLE_ENTRY_H_
#define RGB565PACK_DISPLAY_DATA_TABLE_ENTRY_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace rgb565pack {

struct TableEntry {
  uint16_t number = 0;
  uint16_t xsize = 0;
  uint16_t ysize = 0;
  uint32_t offset = 0;
};

// The bytes a picture takes in BMPDATA.BIN.
constexpr uint64_t PixelDataBytes(const TableEntry& entry) {
  return 2 * uint64_t{entry.xsize} * entry.ysize;
}

// The largest BMPDATA.BIN that a 32-bit reader (rgb565pack_reader among them)
// can read: its positions and sizes are 32 bits (the checks and their words:
// picture_limits.h).
constexpr uint64_t kMost32BitBytes = 0xFFFFFFFFu;
// The note for a picture of no pixels (a side of 0): its entry is written, and
// nothing draws.
std::string EmptyPictureNote(const std::string& picture, uint32_t xsize, uint32_t ysize);

// The most pictures a pair holds: numbers 0 to 999.
constexpr unsigned kMostPictures = 1000;

constexpr size_t kTableEntryBytes = 16;
constexpr size_t kTableReservedBytes = 6;

// The 16 bytes of one TABLE.BIN entry.
std::array<uint8_t, kTableEntryBytes> EncodeTableEntry(const TableEntry& entry);

// One entry read back, as it stands, reserved bytes included.
struct DecodedTableEntry {
  TableEntry fields;
  std::array<uint8_t, kTableReservedBytes> reserved{};
};
DecodedTableEntry DecodeTableEntry(const uint8_t* bytes);

}  // namespace rgb565pack

#endif  // RGB565PACK_DISPLAY_DATA_TABLE_ENTRY_H_
