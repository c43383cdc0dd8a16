#include "bitmap_input/bmp_pixel_reader.h"

#include <cstring>

#include "bitmap_input/bmp_layout.h"
#include "bitmap_input/seek.h"

namespace rgb565pack {
namespace {

// Holds at least one stored row (the widest is 196,608 bytes), and the whole of
// a panel-sized picture, so that most pictures take a single read.
constexpr uint32_t kBlockBytes = 512 * 1024;
static_assert(kBlockBytes >= RowStride(0xFFFF));

}  // namespace

BmpPixelReader::~BmpPixelReader() { Close(); }

bool BmpPixelReader::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  // Reads come in blocks of whole rows; stdio's own buffer would only add a copy.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  if (!block_) block_.reset(new uint8_t[kBlockBytes]);

  // One read from the start of the file gives the size and, for any picture
  // that fits the block, every pixel.
  const size_t got = std::fread(block_.get(), 1, kBlockBytes, file_);
  if (std::ferror(file_)) {  // a folder opens on some systems, but never reads
    Close();
    return false;
  }
  if (got < kSizeHeaderBytes) std::memset(block_.get() + got, 0, kSizeHeaderBytes - got);
  xsize_ = static_cast<uint16_t>(block_[18] | block_[19] << 8);
  ysize_ = static_cast<uint16_t>(block_[22] | block_[23] << 8);
  row_stride_ = RowStride(xsize_);
  rows_per_block_ = row_stride_ == 0 ? 0 : kBlockBytes / row_stride_;
  next_row_ = ysize_;

  // A short read ended the file: what the block holds of the pixel array past
  // that end reads as zero.
  const uint64_t pixel_array_end = kPixelArrayStart + uint64_t{row_stride_} * ysize_;

  // The header is in the block already. Only a file that fills the block and
  // promises more needs its length: seeking to the end reads nothing.
  uint64_t file_bytes = got;
  if (got == kBlockBytes && pixel_array_end > kBlockBytes && !FileLength(file_, &file_bytes)) {
    file_bytes = pixel_array_end;  // a stream that cannot tell: take it as whole
  }
  layout_differences_ = DescribeLayoutDifferences(block_.get(), file_bytes);
  block_position_ = 0;
  block_bytes_ = got;
  if (got < kBlockBytes) {
    const size_t end = pixel_array_end < kBlockBytes ? pixel_array_end : kBlockBytes;
    if (end > got) std::memset(block_.get() + got, 0, end - got);
    block_bytes_ = end > got ? end : got;
  }
  return true;
}

const uint8_t* BmpPixelReader::NextRow() {
  if (next_row_ == 0) return block_.get();
  const uint32_t row = --next_row_;  // stored rows run bottom up
  const uint64_t row_start = kPixelArrayStart + uint64_t{row} * row_stride_;
  const uint64_t row_bytes = 3 * uint64_t{xsize_};
  if (row_start < block_position_ || row_start + row_bytes > block_position_ + block_bytes_) {
    // Take this row and the stored rows below it, as many as fit the block.
    const uint32_t first = row + 1 > rows_per_block_ ? row + 1 - rows_per_block_ : 0;
    ReadBlock(kPixelArrayStart + uint64_t{first} * row_stride_,
              uint64_t{row + 1 - first} * row_stride_);
  }
  return block_.get() + (row_start - block_position_);
}

void BmpPixelReader::ReadBlock(uint64_t position, uint64_t length) {
  size_t got = 0;
  if (SeekTo(file_, position)) {
    got = std::fread(block_.get(), 1, static_cast<size_t>(length), file_);
  }
  // Past the end of the file, or where it cannot be read, bytes read as zero.
  std::memset(block_.get() + got, 0, static_cast<size_t>(length - got));
  block_position_ = position;
  block_bytes_ = length;
}

void BmpPixelReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace rgb565pack
