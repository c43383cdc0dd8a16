// PageSession: the page's packing, in C++: pictures in (decoded RGBA, one at a
// time, in list order), TABLE.BIN, BMPDATA.BIN, names.txt and pictures.h out
// through the same PicturePacker as rgb565pack's picture mode, so the bytes
// are rgb565pack's for the same pixels; and each picture's panel preview
// drawn through the display reader from the written pair, widened as
// rgb565unpack widens its previews.
//
// Errors come back as Status: names that give no constants for pictures.h, a
// picture past 65,535 pixels on a side, pixel data past what the page can hold
// (kMostPixelBytes), a write that failed.
// The page's WebAssembly module wraps one PageSession (page_exports.cc); the
// native tests drive it directly.
#ifndef RGB565PACK_WEB_PAGE_SESSION_H_
#define RGB565PACK_WEB_PAGE_SESSION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/status.h"
#include "picture_input/picture_packer.h"
#include "picture_input/picture_prep.h"

namespace rgb565pack {

class PageSession {
 public:
  // The most BMPDATA.BIN that the page packs: the browser keeps it, and the
  // module's heap, within the 2 GiB that 32-bit WebAssembly can address.
  static constexpr uint64_t kMostPixelBytes = uint64_t{1} << 30;

  // The files are written to `folder`.
  PageSession(FileSystem& files, std::string folder);

  // Starts new files for the pictures `names`, in that order, forgetting the
  // last ones.
  Status Begin(const std::vector<std::string>& names, const PrepOptions& options);
  // Whether the next picture, `name` of `width` x `height`, can join the
  // files begun: TooLarge past 65,535 on a side, or past kMostPixelBytes with
  // the pictures before.
  Status Fits(const std::string& name, uint32_t width, uint32_t height) const;
  // Appends the next picture, `width` x `height` RGBA pixels, rows top to bottom.
  Status AddPicture(uint32_t width, uint32_t height, const uint8_t* rgba);
  // Renames the files into place; afterwards the files, names and previews
  // are these pictures'.
  Status Finish();
  // Drops files begun and not finished.
  void Abandon();

  const PicturePacker& packer() const { return packer_; }
  std::string table_path() const;
  std::string pixel_data_path() const;

  // Picture `index` of the finished pair as the panel shows it: its
  // xsize * ysize pixels as RGBA (alpha 255) into `rgba`, drawn through the
  // display reader.
  Status Preview(uint32_t index, uint8_t* rgba) const;

 private:
  FileSystem& files_;
  std::string folder_;
  PicturePacker packer_;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_WEB_PAGE_SESSION_H_
