// The display data writer: owns the two files that carry the pictures to the
// display, TABLE.BIN (see table_entry.h) and BMPDATA.BIN, and fixes their bytes.
//
// BMPDATA.BIN, the pixel data file
//   The pictures' pixels, picture after picture in picture-number order. Within a
//   picture: rows from the top of the picture to the bottom, pixels left to right.
//   Each pixel is its 2-byte RGB565 value (see rgb565.h), low byte first, so a
//   picture takes exactly 2 * xsize * ysize bytes. No header, count, separator,
//   alignment or trailer.
//
// The last good pair is never lost. Both files are written as new files beside
// the old ones (OutputFile's kReplaceLinkTarget: links followed, permissions kept), and
// Commit() renames them into place, BMPDATA.BIN first and TABLE.BIN last, only
// when the caller says the run went well. Anything else (a fault, an
// interrupt, no memory, a kill) leaves the old pair byte for byte as it was.
// A kill between the two renames leaves the new BMPDATA.BIN under the old
// TABLE.BIN; when the new pictures have the sizes of the old ones, the old
// table is the new table, byte for byte, and the pair is right; otherwise
// BMPDATA.BIN's length no longer matches the table's sum wherever the sizes
// allow it, which rgb565unpack --check and the display reader refuse.
//
// Text files that go with the pair (names.txt and pictures.h, which say which
// picture is which) can join it: they are written and replaced in the same
// commit, before TABLE.BIN. One whose bytes are already at its path is left
// as it stands, date and all, so that a build that depends on it does not
// rebuild for nothing.
//
// Each file remembers its first failure (see output_file.h), and every later
// call on that file returns it again; the writer itself never prints.
#ifndef RGB565PACK_DISPLAY_DATA_DISPLAY_DATA_WRITER_H_
#define RGB565PACK_DISPLAY_DATA_DISPLAY_DATA_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display_data/table_entry.h"
#include "files/file_system.h"
#include "files/output_file.h"
#include "files/status.h"

namespace rgb565pack {

class DisplayDataWriter {
 public:
  explicit DisplayDataWriter(FileSystem& files = RealFileSystem());

  // Opens both new files. First removes what a killed run left beside the two
  // files: new files last changed before `stale_before`. Refuses, before
  // creating anything, a folder, FIFO, device or socket at either path, and two
  // paths that lead to the same file.
  Status Open(const std::string& table_path, const std::string& pixel_data_path,
              int64_t stale_before);
  // Adds a text file to the pair opened, unless `path` holds `text` already.
  Status AddTextFile(const std::string& path, const std::string& text, int64_t stale_before);
  // Each gives the failure of the file it writes, once that file has failed.
  Status AppendTableEntry(const TableEntry& entry);
  // Appends `pixel_count` pixels given as 3 bytes each (blue, green, red).
  Status AppendPixels(const uint8_t* bgr, size_t pixel_count);
  // Finishes every file and renames them into place, TABLE.BIN last; gives
  // the first failure.
  Status Commit();
  // Removes every new file: the old ones stay as they were.
  void Abandon();

 private:
  FileSystem& files_;
  OutputFile table_file_;
  OutputFile pixel_data_file_;
  std::vector<std::unique_ptr<OutputFile>> text_files_;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_DISPLAY_DATA_DISPLAY_DATA_WRITER_H_
