// Writes one picture of BMPDATA.BIN as a 24-bit bottom-up BMP, in exactly the
// layout that rgb565pack reads (see bmp_layout.h), with every RGB565 value
// widened back to 8 bits per component (see rgb565.h): what the panel will show.
//
// It reads the picture's rows from BMPDATA.BIN bottom row first, one at a time,
// so its memory is two rows whatever the picture's size. The BMP is written
// under a temporary name and renamed into place (OutputFile::kReplace), so a
// failure leaves no partial file. Returns what failed: "cannot read PATH:
// REASON" or "cannot write PATH: REASON".
#ifndef RGB565PACK_UNPACK_PREVIEW_BMP_H_
#define RGB565PACK_UNPACK_PREVIEW_BMP_H_

#include <cstdio>
#include <string>

#include "display_data/display_data_writer.h"
#include "display_data/output_file.h"
#include "files/status.h"

namespace rgb565pack {

struct PixelDataSource {
  std::FILE* file;   // BMPDATA.BIN, open for binary reading
  std::string path;  // for messages
};

Status WritePreviewBmp(const PixelDataSource& pixel_data, const TableEntry& entry,
                       const std::string& bmp_path, OutputFile& bmp_file);

}  // namespace rgb565pack

#endif  // RGB565PACK_UNPACK_PREVIEW_BMP_H_
