/*
 * Chooses the decoder that opens a picture file, from what was compiled in. The preprocessor
 * blocks fill one Library constant each, kTable ties these to formats, and DecoderFor reads the
 * table. OpenWithDecoder acts on DecoderFor's answer, so what that function tells a caller and
 * what is opened agree. Where there is no decoder, the failure says whether the format or the
 * build is the reason.
 */
#include "picture_input/format_decoders.h"

#include <utility>

namespace rgb565pack {
namespace {

// What this build has of a library: cmake/picture_decoders.cmake defines
// RGB565PACK_WITH_<LIBRARY> for each one that it finds and compiles. These
// are the only lines of the reader that read those definitions.
struct Library {
  bool found = false;
  // Null means that the build lacks the library; DecoderFor tests this pointer.
  FormatDecoder::Open open = nullptr;
  std::string (*version)() = nullptr;
};
#if defined(RGB565PACK_WITH_LIBPNG)
// The functions are named only in this branch, so a build without the library does not refer to
// them.
constexpr Library kLibpng = {true, OpenPngWithLibpng, LibpngVersion};
#else
constexpr Library kLibpng;
#endif
#if defined(RGB565PACK_WITH_LIBJPEG)
constexpr Library kLibjpeg = {true, OpenJpegWithLibjpeg, LibjpegVersion};
#else
constexpr Library kLibjpeg;
#endif
#if defined(RGB565PACK_WITH_GIFLIB)
constexpr Library kGiflib = {true, OpenGifWithGiflib, GiflibVersion};
#else
constexpr Library kGiflib;
#endif
#if defined(RGB565PACK_WITH_LIBWEBP)
constexpr Library kLibwebp = {true, OpenWebpWithLibwebp, LibwebpVersion};
#else
constexpr Library kLibwebp;
#endif
#if defined(RGB565PACK_WITH_STB_IMAGE)
// No version function is given, so `version` stays null.
constexpr Library kStbImage = {true, OpenWithStbImage};
#else
constexpr Library kStbImage;
#endif

constexpr FormatDecoder Row(PictureFormat format, const char* library, bool stb_image_stands_in,
                            const Library& built) {
  return {format, library, stb_image_stands_in, built.open, built.version};
}

// A format's row says whether stb_image may take over when its library is absent; it may not for
// WebP, which stb_image does not read. BMP has no library of its own, so its name and `open` are
// null and it falls through to stb_image.
constexpr FormatDecoder kTable[] = {
    Row(PictureFormat::kPng, "libpng", true, kLibpng),
    Row(PictureFormat::kJpeg, "libjpeg", true, kLibjpeg),
    Row(PictureFormat::kGif, "giflib", true, kGiflib),
    Row(PictureFormat::kWebp, "libwebp", false, kLibwebp),
    Row(PictureFormat::kBmp, nullptr, true, Library{}),
};

const FormatDecoder* RowOf(PictureFormat format) {
  for (const FormatDecoder& row : kTable) {
    if (row.format == format) return &row;
  }
  return nullptr;
}

Status BuiltWithout(const PictureFile& file, const char* library) {
  return Status::Inconsistent("cannot read " + file.name() + ": this rgb565pack reads no " +
                              PictureFormatName(file.header().format) +
                              " pictures (it was built without " + library + ")");
}

}  // namespace

std::span<const FormatDecoder> FormatDecoders() { return kTable; }

bool HasStbImage() { return kStbImage.found; }

DecoderKind DecoderFor(PictureFormat format, bool served_bmp) {
  // Asked before the table, so a BMP of the served layout goes to the program's own reader even
  // where stb_image is built in.
  if (format == PictureFormat::kBmp && served_bmp) return DecoderKind::kServedBmp;
  const FormatDecoder* row = RowOf(format);
  if (row == nullptr) return DecoderKind::kNone;
  // A format's own library comes before stb_image. A PNG without libpng gets stb_image if that is
  // built in; a WebP without libwebp gets kNone either way.
  if (row->open != nullptr) return DecoderKind::kLibrary;
  if (row->stb_image_stands_in && HasStbImage()) return DecoderKind::kStbImage;
  return DecoderKind::kNone;
}

Status OpenWithDecoder(std::unique_ptr<PictureFile> file, bool served_bmp,
                       std::unique_ptr<PictureReader>* reader) {
  const PictureFormat format = file->header().format;
  switch (DecoderFor(format, served_bmp)) {
    case DecoderKind::kLibrary:
      // kLibrary is answered only for a row whose `open` is set, so neither pointer is null here.
      return RowOf(format)->open(std::move(file), reader);
    case DecoderKind::kStbImage:
      return kStbImage.open(std::move(file), reader);
    case DecoderKind::kServedBmp:
      return OpenServedBmp(std::move(file), reader);
    case DecoderKind::kNone:
      break;
  }
  if (format == PictureFormat::kUnknown) return file->Corrupt("unknown format");
  if (format == PictureFormat::kBmp) {
    return Status::Inconsistent(
        "cannot read " + file->name() +
        ": this rgb565pack reads only BMP pictures of 24 bits a pixel, stored bottom-up "
        "without compression (it was built without stb_image, which reads the others)");
  }
  // kUnknown has no row and BMP's row has no library name; the returns above keep both nulls from
  // being used here.
  return BuiltWithout(*file, RowOf(format)->library);
}

}  // namespace rgb565pack
