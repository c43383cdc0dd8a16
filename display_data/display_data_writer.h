// The display data writer: owns the two files that carry the pictures to the
// display, and fixes their bytes.
//
// Every multi-byte value is unsigned and little-endian (low byte first). Both
// files are plain binary: no header, count, separator, alignment or trailer.
//
// BMPDATA.BIN, the pixel data file
//   The pictures' pixels, picture after picture in picture-number order. Within a
//   picture: rows from the top of the picture to the bottom, pixels left to right.
//   Each pixel is its 2-byte RGB565 value (see rgb565.h), low byte first, so a
//   picture takes exactly 2 * xsize * ysize bytes.
//
// TABLE.BIN, the image table file
//   One 16-byte entry per picture, in picture-number order: entry k starts at
//   byte 16 * k and describes picture k. Fields are packed with no gaps:
//     byte  0, 2 bytes: number    the picture number, 0 to 999
//     byte  2, 2 bytes: xsize     width in pixels
//     byte  4, 2 bytes: ysize     height in pixels
//     byte  6, 4 bytes: offset    where the picture's first pixel sits in
//                                 BMPDATA.BIN: the sum of 2 * xsize * ysize over
//                                 all earlier pictures
//     byte 10, 6 bytes: reserved  zero
//
// What a run leaves: both files are opened (each created when missing) before
// either is changed; when one cannot be opened, the other is left exactly as it
// was. Then TABLE.BIN is emptied. BMPDATA.BIN is written over its old contents
// and cut to the new length when it closes (see output_file.h), so a finished
// run leaves both files holding exactly this run's pictures. A run killed
// midway leaves the entries written so far in TABLE.BIN and may leave stale
// bytes from an earlier run past the new data in BMPDATA.BIN; rgb565unpack
// --check then reports that BMPDATA.BIN is longer than the table says.
//
// Each file remembers its first failure to open, write or close it (see
// output_file.h), and every later call on that file returns it again; the
// writer itself never prints and never stops.
#ifndef RGB565PACK_DISPLAY_DATA_DISPLAY_DATA_WRITER_H_
#define RGB565PACK_DISPLAY_DATA_DISPLAY_DATA_WRITER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "display_data/output_file.h"
#include "files/status.h"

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

class DisplayDataWriter {
 public:
  DisplayDataWriter();

  // Opens the table file, then the pixel data file, then empties the table.
  Status Open(const std::string& table_path, const std::string& pixel_data_path);
  // Each gives the failure of the file it writes, once that file has failed.
  Status AppendTableEntry(const TableEntry& entry);
  // Appends `pixel_count` pixels given as 3 bytes each (blue, green, red).
  Status AppendPixels(const uint8_t* bgr, size_t pixel_count);
  // Closes the table file, then the pixel data file; gives the first failure.
  Status Close();

 private:
  OutputFile table_file_;
  OutputFile pixel_data_file_;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_DISPLAY_DATA_DISPLAY_DATA_WRITER_H_
