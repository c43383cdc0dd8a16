// PicturePacker: decoded pictures, in the order of their names, into the four
// files that firmware takes: TABLE.BIN and BMPDATA.BIN (display_data_writer.h),
// names.txt and pictures.h (picture_names.h), in one folder and one commit.
// rgb565pack's picture mode and the page both pack through it, so that the
// same pixels, names and options give the same bytes in both.
//
// Each row is composited and dithered by PrepareRow (picture_prep.h) here, or
// beforehand by the caller with the same options (rgb565pack prepares rows on
// several threads). Limits: a side of at most 65535 pixels; every picture must
// start where TABLE.BIN's 32-bit offset can say; and a cap of the caller's on
// BMPDATA.BIN (the page's heap). Failures come back as Status; nothing is
// replaced unless Finish succeeds.
#ifndef RGB565PACK_PICTURE_INPUT_PICTURE_PACKER_H_
#define RGB565PACK_PICTURE_INPUT_PICTURE_PACKER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display_data/display_data_writer.h"
#include "files/file_system.h"
#include "files/status.h"
#include "picture_input/picture_prep.h"

namespace rgb565pack {

class PicturePacker {
 public:
  static constexpr uint32_t kMostSide = 65535;
  static constexpr uint64_t kNoCap = UINT64_MAX;

  explicit PicturePacker(FileSystem& files = RealFileSystem(), uint64_t most_pixel_bytes = kNoCap);

  // For the next Begin: the order of each pixel's bytes (low first when
  // never set), and a C source of the pair at `path` (none when empty); see
  // display_data_writer.h.
  void SetByteOrder(ByteOrder order) { writer_.SetByteOrder(order); }
  void SetCSource(std::string path) {
    c_source_ = !path.empty();
    writer_.SetCSource(std::move(path));
  }

  // Checks that the names give pictures.h's constants (picture_names.h), then
  // opens the new files in `folder` (DisplayDataWriter::Open, which calls
  // `waiting` while another run holds the folder). The pictures must come in
  // the order of `names`.
  Status Begin(const std::string& folder, const std::vector<std::string>& names,
               const PrepOptions& options, const LockWaiting& waiting = nullptr);
  // Replaces the four files with the new ones: every picture must be in.
  // `at_commit_point` may still call it off (DisplayDataWriter::Commit).
  Status Finish(const std::function<Status()>& at_commit_point = nullptr);
  // Whether the next picture, `name` of `width` x `height`, can join: TooLarge
  // past 65535 on a side, past the 4 GiB at which it would start, or past the
  // cap with the pictures before it.
  Status Fits(const std::string& name, uint32_t width, uint32_t height) const;
  // Starts the next picture (after Fits): its table entry.
  Status BeginPicture(uint32_t width, uint32_t height);
  // The next row of the picture begun, top to bottom: `width` RGBA pixels;
  // or `width` BGR pixels that PrepareRow already made with options().
  Status AddRow(const uint8_t* rgba);
  Status AddPreparedRow(const uint8_t* bgr);
  // Drops what was begun and not finished: the old files stay.
  void Abandon();

  const PrepOptions& options() const { return options_; }
  const DisplayDataWriter& writer() const { return writer_; }
  const std::vector<std::string>& names() const { return names_; }
  const std::vector<std::string>& constants() const { return constants_; }
  // Pictures and bytes of BMPDATA.BIN so far.
  size_t pictures() const { return pictures_; }
  uint64_t pixel_bytes() const { return pixel_bytes_; }

 private:
  uint64_t most_pixel_bytes_;
  DisplayDataWriter writer_;
  PrepOptions options_;
  std::vector<std::string> names_, constants_;
  std::vector<uint8_t> row_;  // one prepared row
  size_t pictures_ = 0;
  uint64_t pixel_bytes_ = 0;
  uint32_t width_ = 0, height_ = 0, next_row_ = 0;  // the picture begun
  bool open_ = false;
  bool c_source_ = false;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_PICTURE_PACKER_H_
