#include "unpack/preview_bmp.h"

#include <vector>

#include "bitmap_input/bmp_layout.h"
#include "display_data/rgb565.h"
#include "files/printable_name.h"
#include "files/working_folder.h"

namespace rgb565pack {

Status WritePreviewBmp(FileSystem& files, const File& pixel_data, const TableEntry& entry,
                       const std::string& bmp_path, OutputFile& bmp_file,
                       const InterruptFlag* interrupt) {
  const uint64_t bmp_bytes = kPixelArrayStart + uint64_t{RowStride(entry.xsize)} * entry.ysize;
  if (bmp_bytes > UINT32_MAX) {
    return Status::TooLarge("note: " + PictureName(entry.number) + " is " +
                            std::to_string(entry.xsize) + " x " + std::to_string(entry.ysize) +
                            ": its BMP would take " + std::to_string(bmp_bytes) +
                            " bytes, past the 4 GiB that a BMP's size field holds, so it has "
                            "no preview");
  }
  if (Status opened = bmp_file.Open(bmp_path, OutputFile::Mode::kReplace); !opened.ok()) {
    return opened;
  }
  const auto header = EncodeBmpHeader(entry.xsize, entry.ysize);
  Status written = bmp_file.Write(header.data(), header.size());

  const uint64_t packed_row_bytes = 2 * uint64_t{entry.xsize};
  std::vector<uint8_t> packed_row(packed_row_bytes);
  std::vector<uint8_t> bmp_row(RowStride(entry.xsize), 0);  // alignment bytes stay 0
  for (unsigned stored_row = 0; stored_row < entry.ysize && written.ok(); ++stored_row) {
    const unsigned y = entry.ysize - 1u - stored_row;  // BMP rows run bottom up
    if (interrupt != nullptr && interrupt->raised()) {
      bmp_file.Abandon();
      return Status::Interrupted("interrupted by " +
                                 std::string(InterruptName(interrupt->signal())));
    }
    size_t got = 0;
    Status read = files.ReadAt(pixel_data, entry.offset + y * packed_row_bytes, packed_row.data(),
                               packed_row.size(), &got);
    if (read.ok() && got != packed_row.size()) {
      read = Status::Inconsistent("cannot read " + PrintableName(pixel_data.path()) +
                                  ": it ends too early");
    }
    if (!read.ok()) {
      bmp_file.Abandon();
      return read;
    }
    WidenRgb565ToBgr(packed_row.data(), entry.xsize, bmp_row.data());
    written = bmp_file.Write(bmp_row.data(), bmp_row.size());
  }
  return bmp_file.Close();
}

}  // namespace rgb565pack
