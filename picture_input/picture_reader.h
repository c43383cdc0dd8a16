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
// non-interlaced PNG or GIF, a baseline JPEG that is not turned), so that
// memory stays small for a large picture; otherwise the picture is decoded
// whole first, and one whose whole decode would take more than
// kMostWholeDecodeBytes (picture_limits.h) is refused from its header.
#ifndef RGB565PACK_PICTURE_INPUT_PICTURE_READER_H_
#define RGB565PACK_PICTURE_INPUT_PICTURE_READER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display_data/picture_limits.h"
#include "files/file_system.h"
#include "files/status.h"
#include "picture_input/picture_header.h"

namespace rgb565pack {

class PictureFile;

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
  // Takes the header and the colour note of the file it decodes.
  explicit PictureReader(const PictureFile& file);

  PictureHeader header_;
  std::string colour_note_;
};

// What a picture file says of itself before any of it is decoded.
struct PictureHead {
  PictureHeader header;
  uint64_t length = 0;               // the file's, when its head was read
  int64_t changed = 0;               // its time of change then (FileFacts::changed)
  std::string colour_note;           // as PictureReader::colour_note()
  std::vector<uint8_t> first_bytes;  // the file's first KiB at most, not read again
  // What this build's decoder holds to decode it whole; no bytes for a
  // picture decoded row by row.
  WholeDecode whole;
};

// Reads the head of the picture at `path` through `files`: as few first bytes
// as its header needs (ReadPictureHeader), nothing decoded. Gives the
// header's failures or the file system's. It does not judge the size: see
// CheckWholeDecode (picture_limits.h) and CheckSides.
Status ReadPictureHead(FileSystem& files, const std::string& path, PictureHead* head);

// Opens the picture at `path` through `files` to decode it: reads its head
// (ReadPictureHead), refuses it where it would take too much memory to decode
// (CheckWholeDecode), then starts its decoder. Gives those failures, the
// decoder's, or "cannot read PATH: this rgb565pack reads no WebP pictures (it
// was built without libwebp)".
Status OpenPicture(FileSystem& files, const std::string& path,
                   std::unique_ptr<PictureReader>* reader);
// The same for a picture whose head was read already: the header is not read
// again. A file that has changed since fails as its decoder finds it (its
// caller compares the sizes decoded with the head's).
Status OpenPicture(FileSystem& files, const std::string& path, const PictureHead& head,
                   std::unique_ptr<PictureReader>* reader);

// The formats that this build decodes and the libraries it decodes them with,
// for --version: "PNG (libpng 1.6.39), JPEG (libjpeg-turbo 2.1.5), ...".
std::string PictureDecoders();

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_PICTURE_READER_H_
