// libFuzzer target: any bytes, as a picture file, through the BMP pixel reader.
//
// It checks the reader's promises: Open succeeds on any file, the size comes from
// bytes 18-19 and 22-23, exactly xsize * ysize pixels come out, and each equals
// what the served layout puts at its place, with bytes past the end of the file
// read as 0, and the layout warning is given exactly when the header differs
// from the served layout. AddressSanitizer catches any read outside the reader's block, and
// the reader's one fixed-size block bounds its memory (run with -rss_limit_mb).
//
// Pictures that claim more than kMaxPixels pixels are only opened, not read
// through, so that every run stays fast. The reader's block is made small (64
// bytes and up, chosen by the input's length), so that block edges fall inside
// rows and rows are wider than the block, which the real 512 KiB block only
// meets with pictures far larger than the fuzzer makes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bitmap_input/bmp_layout.h"
#include "bitmap_input/bmp_pixel_reader.h"

namespace {

constexpr uint64_t kMaxPixels = 1 << 18;

uint8_t ByteAt(const uint8_t* data, size_t size, uint64_t position) {
  return position < size ? data[position] : 0;
}

const std::string& PicturePath() {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr ? folder : "/tmp") + "/rgb565pack_fuzz_" +
           std::to_string(reinterpret_cast<uintptr_t>(&path)) + ".bmp";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rgb565pack;
  std::FILE* file = std::fopen(PicturePath().c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    std::abort();
  }

  BmpPixelReader reader(static_cast<uint32_t>(64 + size % 1000));
  if (!reader.Open(PicturePath()).ok()) std::abort();  // every regular file opens
  const uint16_t xsize = ByteAt(data, size, 18) | ByteAt(data, size, 19) << 8;
  const uint16_t ysize = ByteAt(data, size, 22) | ByteAt(data, size, 23) << 8;
  if (reader.xsize() != xsize || reader.ysize() != ysize) std::abort();

  // The layout warning: words exactly when a field that changes the pixels
  // differs from the served layout.
  const auto field = [&](size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | ByteAt(data, size, at + i);
    return value;
  };
  const auto width = static_cast<int32_t>(field(18, 4));
  const auto height = static_cast<int32_t>(field(22, 4));
  const bool served = size >= kPixelArrayStart && data[0] == 'B' && data[1] == 'M' &&
                      field(10, 4) == 54 && field(14, 4) == 40 && width >= 0 && width <= 0xFFFF &&
                      height >= 0 && height <= 0xFFFF && field(26, 2) == 1 && field(28, 2) == 24 &&
                      field(30, 4) == 0 &&
                      size >= kPixelArrayStart + uint64_t{RowStride(xsize)} * ysize;
  if (served != reader.layout_differences().empty()) std::abort();
  if (uint64_t{xsize} * ysize > kMaxPixels) return 0;

  const uint64_t stride = RowStride(xsize);
  for (unsigned y = 0; y < ysize; ++y) {
    const uint8_t* row = nullptr;
    if (!reader.NextRow(&row).ok()) std::abort();
    const uint64_t row_start = kPixelArrayStart + (ysize - 1u - y) * stride;
    for (unsigned i = 0; i < 3u * xsize; ++i) {
      if (row[i] != ByteAt(data, size, row_start + i)) std::abort();
    }
  }
  return 0;
}
