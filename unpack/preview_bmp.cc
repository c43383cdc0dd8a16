#include "unpack/preview_bmp.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "bitmap_input/bmp_layout.h"
#include "bitmap_input/seek.h"
#include "display_data/rgb565.h"

namespace rgb565pack {

std::string WritePreviewBmp(const PixelDataSource& pixel_data, const TableEntry& entry,
                            const std::string& bmp_path, OutputFile& bmp_file) {
  bmp_file.Open(bmp_path);
  const auto header = EncodeBmpHeader(entry.xsize, entry.ysize);
  bmp_file.Write(header.data(), header.size());

  const uint64_t packed_row_bytes = 2 * uint64_t{entry.xsize};
  std::vector<uint8_t> packed_row(packed_row_bytes);
  std::vector<uint8_t> bmp_row(RowStride(entry.xsize), 0);  // alignment bytes stay 0
  std::string read_error;
  for (unsigned stored_row = 0; stored_row < entry.ysize && !bmp_file.failed(); ++stored_row) {
    const unsigned y = entry.ysize - 1u - stored_row;  // BMP rows run bottom up
    errno = 0;
    if (!SeekTo(pixel_data.file, entry.offset + y * packed_row_bytes) ||
        std::fread(packed_row.data(), 1, packed_row.size(), pixel_data.file) != packed_row.size()) {
      read_error = "cannot read " + pixel_data.path + ": " +
                   (std::ferror(pixel_data.file) ? std::strerror(errno) : "it ends too early");
      break;
    }
    WidenRgb565ToBgr(packed_row.data(), entry.xsize, bmp_row.data());
    bmp_file.Write(bmp_row.data(), bmp_row.size());
  }
  bmp_file.Close();
  if (!read_error.empty()) return read_error;
  return bmp_file.failed() ? bmp_file.failure() : "";
}

}  // namespace rgb565pack
