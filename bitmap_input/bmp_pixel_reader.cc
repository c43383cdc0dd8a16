#include "bitmap_input/bmp_pixel_reader.h"

#include <cstring>

#include "bitmap_input/bmp_layout.h"

namespace rgb565pack {
namespace {

// Holds at least one stored row: the widest is 196,608 bytes.
constexpr uint32_t kBlockBytes = 256 * 1024;
static_assert(kBlockBytes >= RowStride(0xFFFF));

// File positions are 64-bit on every platform; a plain fseek takes a long,
// which is 32 bits on Windows.
bool SeekTo(std::FILE* file, uint64_t position) {
#if defined(_WIN32)
  return _fseeki64(file, static_cast<__int64>(position), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
#endif
}

uint64_t FileLength(std::FILE* file) {
#if defined(_WIN32)
  if (_fseeki64(file, 0, SEEK_END) != 0) return 0;
  const __int64 end = _ftelli64(file);
#else
  if (fseeko(file, 0, SEEK_END) != 0) return 0;
  const off_t end = ftello(file);
#endif
  return end > 0 ? static_cast<uint64_t>(end) : 0;
}

}  // namespace

BmpPixelReader::~BmpPixelReader() { Close(); }

bool BmpPixelReader::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  // Reads come in blocks of whole rows; stdio's own buffer would only add a copy.
  std::setvbuf(file_, nullptr, _IONBF, 0);

  uint8_t header[kSizeHeaderBytes] = {};
  std::fread(header, 1, sizeof header, file_);
  if (std::ferror(file_)) {  // a folder opens on some systems, but never reads
    Close();
    return false;
  }
  xsize_ = static_cast<uint16_t>(header[18] | header[19] << 8);
  ysize_ = static_cast<uint16_t>(header[22] | header[23] << 8);
  row_stride_ = RowStride(xsize_);
  rows_per_block_ = row_stride_ == 0 ? 0 : kBlockBytes / row_stride_;
  file_bytes_ = FileLength(file_);
  block_first_row_ = ysize_;
  next_row_ = ysize_;
  if (!block_) block_.reset(new uint8_t[kBlockBytes]);
  return true;
}

const uint8_t* BmpPixelReader::NextRow() {
  if (row_stride_ == 0 || next_row_ == 0) return block_.get();
  if (next_row_ == block_first_row_) {
    // Take the stored rows below the ones already handed out, as many as fit.
    const uint32_t first = next_row_ > rows_per_block_ ? next_row_ - rows_per_block_ : 0;
    ReadBlock(kPixelArrayStart + uint64_t{first} * row_stride_,
              uint64_t{next_row_ - first} * row_stride_);
    block_first_row_ = first;
  }
  --next_row_;
  return block_.get() + uint64_t{next_row_ - block_first_row_} * row_stride_;
}

void BmpPixelReader::ReadBlock(uint64_t position, uint64_t length) {
  uint64_t available = 0;
  if (position < file_bytes_) {
    available = file_bytes_ - position < length ? file_bytes_ - position : length;
  }
  size_t got = 0;
  if (available > 0 && SeekTo(file_, position)) {
    got = std::fread(block_.get(), 1, static_cast<size_t>(available), file_);
  }
  std::memset(block_.get() + got, 0, static_cast<size_t>(length - got));
}

void BmpPixelReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace rgb565pack
