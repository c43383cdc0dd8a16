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
// The last good pair is never lost. Both files, and the text files that go
// with them (names.txt and pictures.h, which say which picture is which), are
// written as new files beside the old ones and replaced together by one
// Replacement (files/replacement.h: folders locked against a second run, a
// record of the commit for a kill to leave, links followed, permissions
// kept), BMPDATA.BIN first and TABLE.BIN last, only when the caller commits.
// Anything else (a fault, an interrupt before the commit point, no memory, a
// kill before the commit) leaves the old files byte for byte as they were. A
// text file whose bytes are already at its path is left as it stands, date
// and all, so that a build that depends on it does not rebuild for nothing.
//
// The pixels' byte order (byte_order.h) is chosen before Open: a high-first
// pair gets its mark beside TABLE.BIN, and any other pair has the mark there
// removed, in the same commit, so that no mark outlives its pair. A C source
// of the pair (c_source.h), when one is asked for, is written alongside and
// put in place in that commit too.
//
// Each file remembers its first failure (see output_file.h), and every later
// call on that file returns it again; the writer itself never prints.
#ifndef RGB565PACK_DISPLAY_DATA_DISPLAY_DATA_WRITER_H_
#define RGB565PACK_DISPLAY_DATA_DISPLAY_DATA_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "display_data/byte_order.h"
#include "display_data/c_source.h"
#include "display_data/table_entry.h"
#include "files/file_system.h"
#include "files/output_file.h"
#include "files/replacement.h"
#include "files/status.h"

namespace rgb565pack {

// Whether `status` is a write that found the disk or the user's quota full.
bool IsDiskFull(const Status& status);

class DisplayDataWriter {
 public:
  struct TextFile {
    std::string path, text;
  };

  explicit DisplayDataWriter(FileSystem& files = RealFileSystem());
  ~DisplayDataWriter();
  DisplayDataWriter(const DisplayDataWriter&) = delete;
  DisplayDataWriter& operator=(const DisplayDataWriter&) = delete;

  // For the next Open: the order of each pixel's bytes (low first when never
  // set), and a C source of the pair to write at `path` (none when empty).
  void SetByteOrder(ByteOrder order) { byte_order_ = order; }
  void SetCSource(std::string path) { c_source_path_ = std::move(path); }
  ByteOrder byte_order() const { return byte_order_; }

  // Opens the new files (see Replacement::Begin: a killed run's commit is
  // finished first, dead runs' leftovers removed; `waiting` is called while
  // another run holds a folder, and may end the wait: LockFolder). Refuses,
  // before creating anything, a folder, FIFO, device or socket at any path,
  // and two paths that lead to the same file.
  Status Open(const std::string& table_path, const std::string& pixel_data_path,
              const std::vector<TextFile>& text_files = {}, const LockWaiting& waiting = nullptr);
  // Each gives the failure of the file it writes, once that file has failed.
  Status AppendTableEntry(const TableEntry& entry);
  // Appends `pixel_count` pixels given as 3 bytes each (blue, green, red).
  Status AppendPixels(const uint8_t* bgr, size_t pixel_count);

  // Before Open: BMPDATA.BIN may also be written out of order, by
  // WritePixelsAt from other threads, at places that AppendPixels leaves to
  // them with SkipPixels. Every write then names its offset. Not with a C
  // source, which takes the pixels in order.
  void WriteAtOffsets() { pixel_data_file_.WriteAtOffsets(); }
  Status SkipPixels(uint64_t pixel_count);
  // With WriteAtOffsets, before any pixel is written: makes the new
  // BMPDATA.BIN `bytes` long, so that every WritePixelsAt lands inside the
  // file, as some file systems require (fusefat refuses a write that starts
  // past a file's end). Where the file system refuses to lengthen a file
  // (EPERM, EINVAL, not supported), `*lengthened` is false and the file is
  // as it was: then every pixel must come in order, by AppendPixels. Any
  // other failure (a full disk, EIO) is returned, and is Commit's too.
  Status LengthenPixelData(uint64_t bytes, bool* lengthened);
  // Writes `pixel_count` pixels (as AppendPixels takes them) at byte
  // `offset` of BMPDATA.BIN, converted in `scratch`: safe on several threads
  // at once, each with its own scratch, and beside AppendPixels, on parts
  // that no other write touches. Its first failure is Commit's too.
  Status WritePixelsAt(uint64_t offset, const uint8_t* bgr, size_t pixel_count,
                       std::vector<uint8_t>* scratch);
  // Replaces the old files with the new ones; gives the first failure.
  // `at_commit_point`, when given, may still call it off (Replacement::Commit).
  Status Commit(const std::function<Status()>& at_commit_point = nullptr);
  // Removes every new file: the old ones stay as they were.
  void Abandon();

  // What to do when the disk filled up while the new files were written: the
  // new files need room beside the old ones until they replace them.
  // `needed` is the new files' size where it is known, else 0.
  std::string RoomAdvice(uint64_t needed) const;

  // Things to tell the user that are not failures (Replacement::notes).
  const std::vector<std::string>& notes() const { return replacement_->notes(); }
  // Whether a failed commit left the files mixed, for the next run to finish.
  bool left_mixed() const { return replacement_->left_mixed(); }

 private:
  FileSystem& files_;
  OutputFile table_file_;
  OutputFile pixel_data_file_;
  OutputFile byte_order_mark_;
  ByteOrder byte_order_ = ByteOrder::kLowFirst;
  std::string c_source_path_;
  std::unique_ptr<OutputFile> c_source_file_;
  std::unique_ptr<CSourceWriter> c_source_;
  std::vector<uint8_t> table_bytes_;  // for the C source
  std::vector<std::unique_ptr<OutputFile>> text_files_;
  std::unique_ptr<Replacement> replacement_;  // anew for each set of files
  std::mutex at_offsets_mutex_;
  Status at_offsets_failure_;  // WritePixelsAt's first, under the mutex
};

}  // namespace rgb565pack

#endif  // RGB565PACK_DISPLAY_DATA_DISPLAY_DATA_WRITER_H_
