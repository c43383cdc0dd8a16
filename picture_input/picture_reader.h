// Decodes one picture file into what a browser gives for it: straight-alpha
// RGBA, 8 bits a component, rows from the top, of the file's stored pixels.
// - No colour management: an ICC profile or a PNG gamma is not applied (the
//   colour note says that the file carries one).
// - JPEG: baseline and progressive; CMYK and YCCK converted as browsers do
//   (as Adobe's inverted CMYK); EXIF orientation applied.
// - PNG: every bit depth, palette, grey, alpha, tRNS; 16-bit samples brought
//   to 8 bits as Chromium does (their high byte); an eXIf orientation applied.
// - GIF: the first frame, over transparency outside it.
// - WebP: lossless and lossy, with alpha.
// - BMP: the layout rgb565pack reads (bmp_layout.h) as it reads it; other BMP
//   variants where this build has a decoder for them.
// The libraries that do this (libpng, libjpeg-turbo, giflib, libwebp; on
// Windows, stb_image) are optional: a build without one reads the other
// formats, and says which library it lacks when given such a picture.
//
// Rows are decoded as they are asked for where the format allows it (a
// non-interlaced PNG, a JPEG that is not turned), so that memory stays small
// for a large picture; otherwise the picture is decoded whole first.
#ifndef RGB565PACK_PICTURE_INPUT_PICTURE_READER_H_
#define RGB565PACK_PICTURE_INPUT_PICTURE_READER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "files/file_system.h"
#include "files/status.h"
#include "picture_input/picture_header.h"

namespace rgb565pack {

class PictureReader {
 public:
  virtual ~PictureReader() = default;

  const PictureHeader& header() const { return header_; }
  uint32_t width() const { return header_.width; }
  uint32_t height() const { return header_.height; }
  // What the file carries that its stored pixels ignore, in words for a note
  // ("an ICC colour profile"), as ColourNote gives it; empty for none.
  const std::string& colour_note() const { return colour_note_; }

  // Puts the next row, width() * 4 bytes of RGBA, into `rgba`. Called at most
  // height() times. A picture that turns out cut short or corrupt, or a read
  // that fails, gives a failure that names the file; no row comes after it.
  virtual Status ReadRow(uint8_t* rgba) = 0;

 protected:
  PictureHeader header_;
  std::string colour_note_;
};

// Opens the picture at `path` through `files` and reads its header (see
// ReadPictureHeader): gives the header's failures, the file system's, or
// "cannot read PATH: this rgb565pack reads no WebP pictures (it was built
// without libwebp)".
Status OpenPicture(FileSystem& files, const std::string& path,
                   std::unique_ptr<PictureReader>* reader);

// The formats that this build decodes and the libraries it decodes them with,
// for --version: "PNG (libpng 1.6.39), JPEG (libjpeg-turbo 2.1.5), ...".
std::string PictureDecoders();

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_PICTURE_READER_H_
