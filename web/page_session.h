// PageSession: the page's packing, in C++: pictures in (decoded RGBA, in list
// order, a slice of rows at a time so that the page's thread is never held
// long), TABLE.BIN, BMPDATA.BIN, names.txt and pictures.h out through the same
// PicturePacker as rgb565pack's picture mode, so the bytes are rgb565pack's
// for the same pixels; and each picture's panel preview drawn through the
// display reader, widened as rgb565unpack widens its previews.
//
// The pixels' byte order and the pair as C source (pictures.c) are chosen for
// the next Begin (SetForm), as rgb565pack's --byte-order and --c-source; the
// C file's bytes go to a sink of their own, as BMPDATA.BIN's may.
//
// BMPDATA.BIN's bytes can go to a sink instead of the file (the file is then
// empty), so that the page holds the pair once: it keeps them as they come,
// where its downloads and previews read them, and the module never holds them.
//
// The page's limits are checked from the pictures' headers, before anything
// is decoded (CheckSizes): a side of at most 65535 (the format's), at most
// kMostCanvasPixels pixels a picture (what the browser's canvas holds), and
// at most kMostPixelBytes of BMPDATA.BIN in all.
//
// Errors come back as Status: names that give no constants for pictures.h,
// a picture past the limits, a write that failed.
// The page's WebAssembly module wraps one PageSession (page_exports.cc); the
// native tests drive it directly.
#ifndef RGB565PACK_WEB_PAGE_SESSION_H_
#define RGB565PACK_WEB_PAGE_SESSION_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display_data/byte_order.h"
#include "files/file_system.h"
#include "files/status.h"
#include "picture_input/picture_packer.h"
#include "picture_input/picture_prep.h"

namespace rgb565pack {

class PageSession {
 public:
  // The most BMPDATA.BIN that the page packs: the browser holds it in memory
  // until it is downloaded. More is for rgb565pack.
  static constexpr uint64_t kMostPixelBytes = uint64_t{1} << 30;
  // The most pixels of one picture: Chromium 156 decodes pictures of 65535
  // on a side, but its 2D canvas, through which the page reads them, holds at
  // most 2^28 pixels (16384 x 16384, or 65535 x 4096); past that it gives
  // every pixel transparent, without a word.
  static constexpr uint64_t kMostCanvasPixels = uint64_t{1} << 28;

  // Takes BMPDATA.BIN's bytes, in order, as they are written.
  using PixelSink = std::function<Status(const uint8_t* bytes, size_t count)>;

  struct Size {
    uint32_t width = 0, height = 0;
  };

  // The files are written to `folder`; BMPDATA.BIN's bytes to `pixel_sink`
  // where one is given.
  PageSession(FileSystem& files, std::string folder, PixelSink pixel_sink = nullptr);
  ~PageSession();

  // For the next Begin: each pixel's bytes in `order`; and the pair as C
  // source, its bytes to `c_source_sink`, when that is given.
  void SetForm(ByteOrder order, PixelSink c_source_sink);
  static constexpr char kCSourceName[] = "pictures.c";

  // Starts new files for the pictures `names`, in that order, forgetting the
  // last ones.
  Status Begin(const std::vector<std::string>& names, const PrepOptions& options);
  // Whether the page can read a picture of `width` x `height` at all: at most
  // 65535 on a side and kMostCanvasPixels pixels.
  static bool Readable(uint32_t width, uint32_t height);
  // Whether pictures of these sizes, one for each name given to Begin, can be
  // packed: TooLarge, with a line for each picture past the limits, "NAME is
  // too large: W × H pixels; ...", and one where the total passes
  // kMostPixelBytes.
  Status CheckSizes(const std::vector<Size>& sizes) const;
  // Starts the next picture, `width` x `height` (after CheckSizes).
  Status BeginPicture(uint32_t width, uint32_t height);
  // The next `rows` rows of the picture begun, RGBA, top to bottom.
  Status AddRows(const uint8_t* rgba, uint32_t rows);
  // BeginPicture and AddRows for the whole picture.
  Status AddPicture(uint32_t width, uint32_t height, const uint8_t* rgba);
  // Renames the files into place; afterwards the files, names and previews
  // are these pictures'.
  Status Finish();
  // Drops files begun and not finished.
  void Abandon();

  const PicturePacker& packer() const { return packer_; }
  std::string table_path() const;
  std::string pixel_data_path() const;

  // Where picture `index` of the finished pair lies in BMPDATA.BIN.
  Status PixelSpan(uint32_t index, uint64_t* offset, uint64_t* length) const;
  // The size of picture `index`'s preview: the picture's own, or, for one
  // larger than the 320 x 320 that previews are shown in, its size at 1:n
  // (shown_size.h).
  static Size PreviewSize(uint32_t width, uint32_t height);
  // Which of a `width` x `height` picture's rows preview rows `first_row` to
  // `first_row + rows - 1` stand for: the first, and how many.
  struct Rows {
    uint32_t first = 0, count = 0;
  };
  static Rows PreviewRows(uint32_t width, uint32_t height, uint32_t first_row, uint32_t rows);
  // Rows `first_row` to `first_row + rows - 1` of picture `index`'s preview,
  // as the panel shows it, drawn through the display reader from the bytes
  // in BMPDATA.BIN of the picture rows that they stand for (PreviewRows),
  // `pixels`, so that a large picture is previewed a band at a time: its
  // PreviewSize().width * rows pixels as RGBA into `rgba`. Alpha is 255, or 0
  // with `key_transparent` where a pixel is exactly the background's RGB565
  // value, as a device that skips that value as a transparent key shows it.
  // At 1:n, each pixel is the average of the n x n pixels it stands for (its
  // alpha too), as a browser shows a picture scaled down.
  Status Preview(uint32_t index, const uint8_t* pixels, uint32_t first_row, uint32_t rows,
                 bool key_transparent, uint8_t* rgba) const;

 private:
  class Diverted;  // the file system, with BMPDATA.BIN's writes going to the sink
  std::unique_ptr<Diverted> diverted_;
  FileSystem& files_;
  std::string folder_;
  PicturePacker packer_;
  ByteOrder byte_order_ = ByteOrder::kLowFirst;
  PicturePacker::Slot slot_;  // the picture begun
};

}  // namespace rgb565pack

#endif  // RGB565PACK_WEB_PAGE_SESSION_H_
