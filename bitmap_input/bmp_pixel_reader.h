// Reads one picture in the layout of bmp_layout.h: its size, then its pixels in
// display order (top row first, left to right within a row).
//
// Rows are reached by seeking and read in blocks of whole stored rows, so the
// memory held is one fixed-size block (512 KiB), whatever the picture's size; a
// picture that fits the block takes a single read. Nothing in the file is
// rejected: any file is read as if it had the served layout, and where its
// header says otherwise, layout_differences() says how. Every
// byte past the end of the file reads as 0, so a short file still gives its size
// from the bytes it has and exactly xsize * ysize pixels, black where data is
// missing.
#ifndef RGB565PACK_BITMAP_INPUT_BMP_PIXEL_READER_H_
#define RGB565PACK_BITMAP_INPUT_BMP_PIXEL_READER_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace rgb565pack {

class BmpPixelReader {
 public:
  BmpPixelReader() = default;
  ~BmpPixelReader();
  BmpPixelReader(const BmpPixelReader&) = delete;
  BmpPixelReader& operator=(const BmpPixelReader&) = delete;

  // Opens the picture for binary reading and reads its size. Returns false,
  // holding nothing open, when the file cannot be opened or read at all (a
  // missing file, no permission, a folder). Opening never creates a file.
  bool Open(const std::string& path);

  uint16_t xsize() const { return xsize_; }
  uint16_t ysize() const { return ysize_; }
  // How the open file differs from the served layout, in words for a warning
  // (see DescribeLayoutDifferences); empty when it has the layout.
  const std::string& layout_differences() const { return layout_differences_; }

  // The next row in display order: xsize pixels of 3 bytes (blue, green, red).
  // The bytes stay valid until the next call. Call it exactly ysize times.
  const uint8_t* NextRow();

  // Closes the file; the reader can then open another picture, reusing its block.
  void Close();

 private:
  void ReadBlock(uint64_t position, uint64_t length);

  std::FILE* file_ = nullptr;
  uint16_t xsize_ = 0;
  uint16_t ysize_ = 0;
  uint32_t row_stride_ = 0;
  uint32_t rows_per_block_ = 0;
  std::string layout_differences_;
  uint32_t next_row_ = 0;  // stored rows (0 = bottom) below this are still to come
  // The block holds the file's bytes from block_position_ on, block_bytes_ of
  // them, with zeros where the file has ended.
  std::unique_ptr<uint8_t[]> block_;
  uint64_t block_position_ = 0;
  uint64_t block_bytes_ = 0;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_BITMAP_INPUT_BMP_PIXEL_READER_H_
