// Writes one picture of BMPDATA.BIN as a 24-bit bottom-up BMP, in exactly the
// layout that rgb565pack reads (see bmp_layout.h), with every RGB565 value
// widened back to 8 bits per component (see rgb565.h): what the panel will show.
//
// BMPDATA.BIN is read in large blocks of whole rows (a few hundred KiB, or one
// row when a row is larger), and each block's rows are handed out bottom row
// first, as a BMP stores them; the BMP goes out through a buffer of the same
// size. So a panel-sized picture takes one read and a few writes, and memory
// stays flat whatever the picture's size. The BMP is written as a new file and
// renamed into place (OutputFile::kReplace), never flushed to the disk, so a
// failure or an interrupt leaves no partial file. Returns what failed: "cannot
// read PATH: REASON", "cannot write PATH: REASON", Interrupted, or TooLarge
// for a picture whose BMP would pass the 4 GiB that its size field holds
// (nothing is written).
#ifndef RGB565PACK_UNPACK_PREVIEW_BMP_H_
#define RGB565PACK_UNPACK_PREVIEW_BMP_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display_data/byte_order.h"
#include "display_data/table_entry.h"
#include "files/file_system.h"
#include "files/output_file.h"
#include "files/status.h"
#include "program/interruption.h"

namespace rgb565pack {

// The mark in a preview's file header (its four reserved bytes, 6 to 9),
// which tells rgb565unpack's own previews from other BMP files.
constexpr char kPreviewMark[4] = {'r', '5', '6', '5'};
// How many of a file's first bytes IsPreviewStart looks at.
constexpr size_t kPreviewMarkEnd = 6 + sizeof kPreviewMark;
// Whether the first bytes of a file, `start` (`length` of them), are a
// preview's: "BM" and the mark.
bool IsPreviewStart(const uint8_t* start, size_t length);

class PreviewBmpWriter {
 public:
  static constexpr size_t kDefaultBlockBytes = 256 * 1024;

  // `block_bytes` is what one read takes; tests make it small to put block
  // edges between rows.
  explicit PreviewBmpWriter(FileSystem& files = RealFileSystem(),
                            size_t block_bytes = kDefaultBlockBytes);

  // The order of the pixels' bytes in BMPDATA.BIN (low first when never set).
  void SetByteOrder(ByteOrder order) { byte_order_ = order; }

  // `pixel_data` is BMPDATA.BIN, open for reading through the same file
  // system; `interrupt`, when given, is looked at between blocks.
  Status Write(const File& pixel_data, const TableEntry& entry, const std::string& bmp_path,
               const InterruptFlag* interrupt = nullptr);

 private:
  FileSystem& files_;
  size_t block_bytes_;
  ByteOrder byte_order_ = ByteOrder::kLowFirst;
  OutputFile bmp_file_;
  std::vector<uint8_t> block_;    // rows of BMPDATA.BIN
  std::vector<uint8_t> bmp_row_;  // one stored BMP row; its alignment bytes stay 0
};

}  // namespace rgb565pack

#endif  // RGB565PACK_UNPACK_PREVIEW_BMP_H_
