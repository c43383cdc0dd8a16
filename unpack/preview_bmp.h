// Writes one picture of BMPDATA.BIN as a 24-bit bottom-up BMP, in exactly the
// layout that rgb565pack reads (see bmp_layout.h), with every RGB565 value
// widened back to 8 bits per component (see rgb565.h): what the panel will show.
//
// It reads the picture's rows from BMPDATA.BIN bottom row first, one at a time,
// so its memory is two rows whatever the picture's size. The BMP is written
// as a new file and renamed into place (OutputFile::kReplace), so a failure or
// an interrupt leaves no partial file. Returns what failed: "cannot read PATH:
// REASON", "cannot write PATH: REASON", Interrupted, or TooLarge for a picture
// whose BMP would pass the 4 GiB that its size field holds (nothing is written).
#ifndef RGB565PACK_UNPACK_PREVIEW_BMP_H_
#define RGB565PACK_UNPACK_PREVIEW_BMP_H_

#include <string>

#include "display_data/table_entry.h"
#include "files/file_system.h"
#include "files/interruption.h"
#include "files/output_file.h"
#include "files/status.h"

namespace rgb565pack {

// `pixel_data` is BMPDATA.BIN, open for reading through `files`; `interrupt`,
// when given, is looked at between rows.
Status WritePreviewBmp(FileSystem& files, const File& pixel_data, const TableEntry& entry,
                       const std::string& bmp_path, OutputFile& bmp_file,
                       const InterruptFlag* interrupt = nullptr);

}  // namespace rgb565pack

#endif  // RGB565PACK_UNPACK_PREVIEW_BMP_H_
