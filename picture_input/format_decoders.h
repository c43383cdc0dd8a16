// The decoders behind OpenPicture, one a format, each in a file of its own
// and compiled only where its library was found (cmake/picture_decoders.cmake
// defines RGB565PACK_WITH_LIBPNG, _LIBJPEG, _GIFLIB, _LIBWEBP and _STB_IMAGE).
// Each takes a picture file whose header has been read, at its start, and
// gives a reader of its rows, or a failure that names the file: the file
// system's, "cut short", "not a valid FORMAT: the library's words", or "too
// large to decode here". None throws, and none prints.
#ifndef RGB565PACK_PICTURE_INPUT_FORMAT_DECODERS_H_
#define RGB565PACK_PICTURE_INPUT_FORMAT_DECODERS_H_

#include <memory>
#include <string>

#include "files/status.h"
#include "picture_input/picture_file.h"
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

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_FORMAT_DECODERS_H_
