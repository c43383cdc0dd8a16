// Writes one picture of BMPDATA.BIN as a 24-bit bottom-up BMP, in exactly the
// layout that rgb565pack reads (see bmp_layout.h), with every RGB565 value
// widened back to 8 bits per component (see rgb565.h): what the panel will show.
//
// BMPDATA.BIN is read in large blocks of whole rows (a few hundred KiB, or one
// row when a row is larger), and each block's rows are handed out bottom row
// first, as a BMP stores them; the BMP goes out through a buffer of the same
// size. So a panel-sized picture takes one read and a few writes, and memory
// stays flat whatever the picture's size.
//
// A preview that is there already is written over where it stands, only when
// it is rgb565unpack's own: a regular file (no link), this user's, with one
// name (no hard link shares it) and the mark, all read from the file opened.
// Anything else at the name, and a missing one, gets a new file renamed into
// place (OutputFile::kReplace), so nothing planted is written through. Either
// way no writeback is asked for (OutputFile::WriteAsView: the caller holds
// BMP_PREVIEW's lock, and a preview is made again at will). Writing over in
// place spares the file system a new file, a rename that frees the old one
// and the writeback that ext4 forces on such a rename: it halves the time.
// A failure or an interrupt leaves no partial file (one written over in place
// is removed); a kill may leave one half rewritten, which keeps its mark and
// is written again by the next run. Returns what failed: "cannot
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
  // Opens the preview at `bmp_path` in bmp_file_ to write over it, when it is
  // rgb565unpack's own; false where it is not, or not there.
  bool OpenOwnPreview(const std::string& bmp_path);

  FileSystem& files_;
  size_t block_bytes_;
  ByteOrder byte_order_ = ByteOrder::kLowFirst;
  OutputFile bmp_file_;
  std::vector<uint8_t> block_;    // rows of BMPDATA.BIN
  std::vector<uint8_t> bmp_row_;  // one stored BMP row; its alignment bytes stay 0
};

}  // namespace rgb565pack

#endif  // RGB565PACK_UNPACK_PREVIEW_BMP_H_
