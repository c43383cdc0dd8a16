// PageSession: the page's packing, in C++: pictures in (decoded RGBA, one at a
// time, in list order), TABLE.BIN and BMPDATA.BIN out through the same
// display data writer as rgb565pack, so the bytes are rgb565pack's for the
// same pixels; then names.txt and pictures.h, and each picture's panel preview
// drawn through the display reader from the written pair, widened as
// rgb565unpack widens its previews.
//
// Errors come back as Status: a picture past 65,535 pixels on a side, pixel
// data past what the page can hold (kMostPixelBytes), a write that failed.
// The page's WebAssembly module wraps one PageSession (page_exports.cc); the
// native tests drive it directly.
#ifndef RGB565PACK_WEB_PAGE_SESSION_H_
#define RGB565PACK_WEB_PAGE_SESSION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "display_data/display_data_writer.h"
#include "files/file_system.h"
#include "files/status.h"
#include "picture_input/picture_prep.h"

namespace rgb565pack {

class PageSession {
 public:
  // The most BMPDATA.BIN that the page packs: the browser keeps it, and the
  // module's heap, within the 2 GiB that 32-bit WebAssembly can address.
  static constexpr uint64_t kMostPixelBytes = uint64_t{1} << 30;

  // The pair is written to `folder`/TABLE.BIN and `folder`/BMPDATA.BIN.
  PageSession(FileSystem& files, std::string folder);

  // Starts a new pair, forgetting the last one.
  Status Begin(Rgb background, Dither dither);
  // Whether a picture of `width` x `height` can join the pair begun: TooLarge
  // past 65,535 on a side, or past kMostPixelBytes with the pictures before.
  Status Fits(const std::string& name, uint32_t width, uint32_t height) const;
  // Appends a picture of `width` x `height` RGBA pixels, rows top to bottom.
  Status AddPicture(const std::string& name, uint32_t width, uint32_t height, const uint8_t* rgba);
  // Renames the pair into place; afterwards the files, names and previews are
  // this pair's.
  Status Finish();
  // Drops a pair begun and not finished.
  void Abandon();

  const std::vector<std::string>& names() const { return names_; }
  uint64_t pixel_bytes() const { return pixel_bytes_; }
  std::string table_path() const;
  std::string pixel_data_path() const;

  // Picture `index` of the finished pair as the panel shows it: its
  // xsize * ysize pixels as RGBA (alpha 255) into `rgba`, drawn through the
  // display reader.
  Status Preview(uint32_t index, uint8_t* rgba) const;

 private:
  FileSystem& files_;
  std::string folder_;
  DisplayDataWriter writer_;
  Rgb background_;
  Dither dither_ = Dither::kNone;
  std::vector<std::string> names_;
  std::vector<uint8_t> row_;  // one row of BGR pixels
  uint64_t pixel_bytes_ = 0;
  bool open_ = false;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_WEB_PAGE_SESSION_H_
