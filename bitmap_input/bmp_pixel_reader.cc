#include "bitmap_input/bmp_pixel_reader.h"

#include <cstring>

#include "bitmap_input/bmp_layout.h"
#include "files/little_endian.h"

namespace rgb565pack {

static_assert(BmpPixelReader::kDefaultBlockBytes >= RowStride(0xFFFF),
              "the block holds the widest row, so that its size never changes");

BmpPixelReader::BmpPixelReader(uint32_t block_bytes, FileSystem& files)
    : files_(files), block_capacity_(block_bytes < 64 ? 64 : block_bytes) {}

BmpPixelReader::~BmpPixelReader() { Close(); }

void BmpPixelReader::Reserve(uint64_t bytes) {
  if (bytes > block_capacity_) {
    block_.reset();
    block_capacity_ = bytes;
  }
  if (!block_) block_.reset(new uint8_t[block_capacity_]);
}

Status BmpPixelReader::Open(const std::string& path) {
  Close();
  xsize_ = ysize_ = 0;
  FileFacts facts;
  if (Status opened = files_.OpenForReading(path, &file_, &facts); !opened.ok()) return opened;
  uint64_t file_bytes = facts.length;
  Reserve(block_capacity_);

  // One read from the start of the file gives the size and, for any picture
  // that fits the block, every pixel. It asks for no more than the file holds,
  // so that no second read is made only to find the file's end.
  size_t got = 0;
  const size_t first_read = file_bytes < block_capacity_ ? file_bytes : block_capacity_;
  if (Status read = files_.ReadAt(file_, 0, block_.get(), first_read, &got); !read.ok()) {
    Close();
    return read;
  }
  if (got < kSizeHeaderBytes) std::memset(block_.get() + got, 0, kSizeHeaderBytes - got);
  xsize_ = static_cast<uint16_t>(GetLittleEndian(&block_[18], 2));
  ysize_ = static_cast<uint16_t>(GetLittleEndian(&block_[22], 2));
  row_stride_ = RowStride(xsize_);
  next_row_ = ysize_;
  const uint64_t pixel_array_end = kPixelArrayStart + uint64_t{row_stride_} * ysize_;

  if (got < first_read) file_bytes = got;  // it has shrunk since it was opened
  layout_differences_ = DescribeLayoutDifferences(block_.get(), file_bytes);

  // What the first read holds of the pixel array past the end of the file
  // reads as zero.
  block_position_ = 0;
  block_bytes_ = got;
  if (got < block_capacity_) {
    const uint64_t end = pixel_array_end < block_capacity_ ? pixel_array_end : block_capacity_;
    if (end > got) std::memset(block_.get() + got, 0, end - got);
    block_bytes_ = end > got ? end : got;
  }
  if (row_stride_ > block_capacity_) {  // only a block made small by a test
    Reserve(row_stride_);
    block_bytes_ = 0;  // the first read is gone with the old block: rows are read anew
  }
  rows_per_block_ = row_stride_ == 0 ? 0 : static_cast<uint32_t>(block_capacity_ / row_stride_);
  return Status::Ok();
}

Status BmpPixelReader::NextRow(const uint8_t** row) {
  *row = block_.get();
  if (next_row_ == 0) return Status::Ok();
  const uint32_t stored_row = --next_row_;  // stored rows run bottom up
  const uint64_t row_start = kPixelArrayStart + uint64_t{stored_row} * row_stride_;
  const uint64_t row_bytes = 3 * uint64_t{xsize_};
  Status read;
  if (row_start < block_position_ || row_start + row_bytes > block_position_ + block_bytes_) {
    // Take this row and the stored rows below it, as many as fit the block.
    const uint32_t first = stored_row + 1 > rows_per_block_ ? stored_row + 1 - rows_per_block_ : 0;
    read = ReadBlock(kPixelArrayStart + uint64_t{first} * row_stride_,
                     uint64_t{stored_row + 1 - first} * row_stride_);
  }
  *row = block_.get() + (row_start - block_position_);
  return read;
}

Status BmpPixelReader::ReadBlock(uint64_t position, uint64_t length) {
  size_t got = 0;
  Status read = files_.ReadAt(file_, position, block_.get(), static_cast<size_t>(length), &got);
  // Past the end of the file, and where it could not be read, bytes are zero.
  std::memset(block_.get() + got, 0, static_cast<size_t>(length - got));
  block_position_ = position;
  block_bytes_ = length;
  return read;
}

void BmpPixelReader::Close() { file_ = File(); }

}  // namespace rgb565pack
