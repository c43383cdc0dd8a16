// PNG, JPEG, GIF and BMP through stb_image (Debian's libstb-dev), wherever it
// is found: each of PNG, JPEG and GIF whose library the build lacks (all
// three on Windows), and BMP of other layouts than the served one in every
// such build. Its implementation is compiled here, once, for those formats
// only and no file I/O of its own.
// stb_image decodes whole; the orientation from the header is applied here,
// since stb_image reads no EXIF. It turns inverted CMYK into RGB itself, with
// the product rounded where Chromium rounds it down (1 level apart at most),
// and cuts 16-bit samples to their high byte, as Chromium does.
//
// stb_image pads what is missing and says nothing: the file is read whole and
// refused as cut short where it ends before its structure does (picture_ends.h:
// no IEND, no EOI, a GIF frame's blocks unfinished), or where stb_image says
// its data ran out ("outofdata", "not enough pixels"); its other reasons are
// corrupt. What it cannot tell: a JPEG scan cut and closed with EOI, and a
// GIF whose LZW end code comes before the last pixel, are drawn with the rest
// filled in; a PNG's zlib data cut inside whole chunks is called not valid
// ("bad huffman code"), and its CRCs are not checked (the libraries of the
// other builds refuse all of these, and tell cut from corrupt).
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Only the formats that the table of decoders (format_decoders.cc) gives
// stb_image: BMP, and each of PNG, JPEG and GIF whose library the build lacks.
#if !defined(RGB565PACK_WITH_LIBPNG)
#define STBI_ONLY_PNG
#endif
#if !defined(RGB565PACK_WITH_LIBJPEG)
#define STBI_ONLY_JPEG
#endif
#if !defined(RGB565PACK_WITH_GIFLIB)
#define STBI_ONLY_GIF
#endif
#define STBI_ONLY_BMP
#include "picture_input/decoded_picture.h"
#include "picture_input/format_decoders.h"
#include "picture_input/picture_ends.h"
#include "stb_image.h"

namespace rgb565pack {
namespace {

void Release(void* pixels) { stbi_image_free(pixels); }

// stb_image's reasons for data that ends early inside the file.
bool EndsEarlyByReason(const char* reason) {
  if (reason == nullptr) return false;
  const std::string words = reason;
  return words == "outofdata" || words == "not enough pixels";
}

}  // namespace

Status OpenWithStbImage(std::unique_ptr<PictureFile> file, std::unique_ptr<PictureReader>* reader) {
  const PictureHeader& header = file->header();
  const bool quarter = header.orientation >= 5;
  const uint32_t width = quarter ? header.height : header.width;
  const uint32_t height = quarter ? header.width : header.height;
  if (uint64_t{width} * height > INT_MAX / 4) return file->TooLarge();
  // Read whole: stb_image reads zeros past the end of its data and goes on,
  // so a file that ends before its structure does is told apart first.
  std::vector<uint8_t> bytes;
  if (!file->ReadRest(&bytes)) return file->failure();
  if (bytes.size() > INT_MAX) return file->TooLarge();
  if (EndsEarly(header.format, bytes.data(), bytes.size())) return file->CutShort();
  int got_width = 0, got_height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &got_width,
                                          &got_height, &channels, 4);
  if (pixels == nullptr) {
    const char* reason = stbi_failure_reason();
    return file->Stopped({.library = "stb_image",
                          .ran_out = EndsEarlyByReason(reason),
                          .words = reason != nullptr ? reason : "unknown error"});
  }
  DecodedPicture picture;
  picture.Adopt(pixels, static_cast<uint32_t>(got_width), static_cast<uint32_t>(got_height),
                Release);
  if (!file->failure().ok()) return file->failure();
  if (static_cast<uint32_t>(got_width) != width || static_cast<uint32_t>(got_height) != height) {
    return file->Corrupt("its pixels are not the size its header gave");
  }
  *reader = std::make_unique<DecodedPictureReader>(*file, std::move(picture));
  return Status::Ok();
}

}  // namespace rgb565pack
