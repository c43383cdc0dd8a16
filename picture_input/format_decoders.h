// The decoders behind OpenPicture, one a format, each in a file of its own
// and compiled only where its library was found, and the one table that says
// which of them reads each format in this build. Each decoder takes a picture
// file whose header has been read, at its start, and gives a reader of its
// rows, or a failure that names the file: the file system's, "cut short",
// "not a valid FORMAT: the library's words", or "too large to decode here".
// None throws, and none prints.
#ifndef RGB565PACK_PICTURE_INPUT_FORMAT_DECODERS_H_
#define RGB565PACK_PICTURE_INPUT_FORMAT_DECODERS_H_

#include <memory>
#include <span>
#include <string>

#include "files/status.h"
#include "picture_input/picture_file.h"
#include "picture_input/picture_header.h"
#include "picture_input/picture_reader.h"

namespace rgb565pack {

// libpng: every PNG; 16-bit samples keep their high byte, as Chromium's do.
Status OpenPngWithLibpng(std::unique_ptr<PictureFile> file, std::unique_ptr<PictureReader>* reader);
std::string LibpngVersion();

// libjpeg-turbo, set up as Chromium sets it up; CMYK and YCCK as inverted CMYK.
Status OpenJpegWithLibjpeg(std::unique_ptr<PictureFile> file,
                           std::unique_ptr<PictureReader>* reader);
std::string LibjpegVersion();

// giflib: the first frame on its screen, transparent around it.
Status OpenGifWithGiflib(std::unique_ptr<PictureFile> file, std::unique_ptr<PictureReader>* reader);
std::string GiflibVersion();

// libwebp: lossy, lossless, with alpha; the first frame of an animation.
Status OpenWebpWithLibwebp(std::unique_ptr<PictureFile> file,
                           std::unique_ptr<PictureReader>* reader);
std::string LibwebpVersion();

// stb_image: PNG, JPEG, GIF and BMP, whole; the orientation and the inverted
// CMYK conversion as the libraries' readers above have them.
Status OpenWithStbImage(std::unique_ptr<PictureFile> file, std::unique_ptr<PictureReader>* reader);

// The served BMP layout (bmp_layout.h), read by BmpPixelReader as rgb565pack
// reads BMP_FILE; false where the file, of `file_length` bytes, has another
// layout.
bool HasServedLayout(uint64_t file_length, const uint8_t* head, size_t head_length);
Status OpenServedBmp(std::unique_ptr<PictureFile> file, std::unique_ptr<PictureReader>* reader);

// Which decoder reads a picture in this build.
enum class DecoderKind {
  kLibrary,    // its format's library, row by row where the format allows
  kStbImage,   // stb_image, whole
  kServedBmp,  // OpenServedBmp
  kNone,       // none: the build lacks the library
};

// A row of the table: a format, the library that reads it, and what this
// build has of that library. The rows are made from the definitions that
// cmake/picture_decoders.cmake sets for each library it finds
// (RGB565PACK_WITH_LIBPNG, _LIBJPEG, _GIFLIB, _LIBWEBP and _STB_IMAGE), which
// format_decoders.cc reads, and nothing else in the reader does.
struct FormatDecoder {
  using Open = Status (*)(std::unique_ptr<PictureFile> file,
                          std::unique_ptr<PictureReader>* reader);

  PictureFormat format;
  const char* library;                 // the format's own, as a build without it says: "libjpeg"
  bool stb_image_stands_in;            // stb_image reads the format where the library is missing
  Open open = nullptr;                 // the library's decoder; null where the build lacks it
  std::string (*version)() = nullptr;  // "libpng 1.6.39"; null as `open` is
};

// The table, in the order --version lists it: PNG, JPEG, GIF, WebP, then BMP,
// whose row has no library (the served layout is read here, the others by
// stb_image).
std::span<const FormatDecoder> FormatDecoders();
// Whether this build has stb_image.
bool HasStbImage();
// Which decoder reads a picture of `format` (kNone for kUnknown);
// `served_bmp` tells whether a BMP has the served layout (HasServedLayout).
DecoderKind DecoderFor(PictureFormat format, bool served_bmp);
// Opens `file` with that decoder, or says what this build lacks to read it:
// "cannot read NAME: this rgb565pack reads no WebP pictures (it was built
// without libwebp)".
Status OpenWithDecoder(std::unique_ptr<PictureFile> file, bool served_bmp,
                       std::unique_ptr<PictureReader>* reader);

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_FORMAT_DECODERS_H_
