// Reads one picture in the layout of bmp_layout.h: its size, then its pixels in
// display order (top row first, left to right within a row).
//
// Rows are reached by seeking and read in blocks of whole stored rows, so the
// memory held is one fixed-size block (512 KiB, which holds the widest row),
// whatever the picture's size; a picture that fits the block takes a single
// read. Nothing in a file's contents is rejected: any regular file is read as
// if it had the served layout, and where its header says otherwise,
// layout_differences() says how. Bytes past the end of the file read as 0, so
// a short file still gives its size from the bytes it has and exactly
// xsize * ysize pixels, black where data is missing.
//
// Errors are returned, never hidden: Open refuses what is not a regular file
// without reading it (a FIFO or a device: see FileSystem::OpenForReading), and a read that
// the system refuses is returned by the call that made it. Its rows still come
// out, as zeros, so that a caller can keep its own output whole.
#ifndef RGB565PACK_BITMAP_INPUT_BMP_PIXEL_READER_H_
#define RGB565PACK_BITMAP_INPUT_BMP_PIXEL_READER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "files/file_system.h"
#include "files/status.h"

namespace rgb565pack {

class BmpPixelReader {
 public:
  static constexpr uint32_t kDefaultBlockBytes = 512 * 1024;

  // `block_bytes` (at least 64) is what one read takes; tests make it small to
  // put block edges inside rows. A row wider than the block gets a block of its
  // own width. `files` opens and reads the pictures; tests give one that fails.
  explicit BmpPixelReader(uint32_t block_bytes = kDefaultBlockBytes,
                          FileSystem& files = RealFileSystem());
  ~BmpPixelReader();
  BmpPixelReader(const BmpPixelReader&) = delete;
  BmpPixelReader& operator=(const BmpPixelReader&) = delete;

  // Opens the picture for binary reading and reads its size. On failure,
  // nothing is held open, and the status says why (see file_system.h):
  // NotFound, NotRegularFile, CannotOpen, or IoError, which is also the first
  // read's failure.
  // Opening never creates a file.
  Status Open(const std::string& path);

  uint16_t xsize() const { return xsize_; }
  uint16_t ysize() const { return ysize_; }
  // How the open file differs from the served layout, in words for a warning
  // (see DescribeLayoutDifferences); empty when it has the layout.
  const std::string& layout_differences() const { return layout_differences_; }

  // Sets `*row` to the next row in display order: xsize pixels of 3 bytes
  // (blue, green, red), valid until the next call. Call it exactly ysize times.
  // When the read behind it fails, the row is zeros and the failure is returned.
  Status NextRow(const uint8_t** row);

  // Closes the file; the reader can then open another picture, reusing its block.
  void Close();

 private:
  Status ReadBlock(uint64_t position, uint64_t length);
  void Reserve(uint64_t bytes);

  FileSystem& files_;
  File file_;
  uint16_t xsize_ = 0;
  uint16_t ysize_ = 0;
  uint32_t row_stride_ = 0;
  uint32_t rows_per_block_ = 0;
  std::string layout_differences_;
  uint32_t next_row_ = 0;  // stored rows (0 = bottom) below this are still to come
  // The block holds the file's bytes from block_position_ on, block_bytes_ of
  // them, with zeros where the file has ended.
  uint64_t block_capacity_;
  std::unique_ptr<uint8_t[]> block_;
  uint64_t block_position_ = 0;
  uint64_t block_bytes_ = 0;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_BITMAP_INPUT_BMP_PIXEL_READER_H_
