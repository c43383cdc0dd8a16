// What a picture file's first bytes say, read without decoding anything: its
// format and its size as it will be shown. rgb565pack and the page both use
// it to refuse a picture that is too large, or not a picture at all, at once
// and before any decoding (a 107 KB PNG can claim 30000 x 30000).
//
// The formats: PNG, JPEG, GIF, WebP and BMP, told by their signatures, never
// by a file's name. A JPEG's size is that of its frame, with the sides swapped
// when its EXIF orientation turns it a quarter (5 to 8), as browsers show it;
// so is a PNG's, turned by an eXIf chunk before its pixels, as Chromium turns
// it (a WebP's EXIF chunk turns nothing there). A GIF's size is its logical
// screen's, grown to take in its first frame at its offset where that frame
// reaches past it, as Chromium draws it.
//
// It also says how the pixels are stored, where that decides whether a
// decoding library must hold the whole picture (an interlaced PNG or GIF, a
// progressive JPEG, a lossless or animated WebP), so that rgb565pack can
// bound its memory from the header alone.
#ifndef RGB565PACK_PICTURE_INPUT_PICTURE_HEADER_H_
#define RGB565PACK_PICTURE_INPUT_PICTURE_HEADER_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/status.h"

namespace rgb565pack {

enum class PictureFormat { kUnknown, kPng, kJpeg, kGif, kWebp, kBmp };

// "PNG", "JPEG", "GIF", "WebP", "BMP".
const char* PictureFormatName(PictureFormat format);

// Whether `name` ends in an extension of a format above, in any case (.png,
// .jpg, .jpeg, .gif, .webp, .bmp): what a folder given to rgb565pack yields.
bool HasPictureExtension(const std::string& name);

struct PictureHeader {
  PictureFormat format = PictureFormat::kUnknown;
  uint32_t width = 0, height = 0;  // as shown: EXIF orientation applied
  // The EXIF orientation of a JPEG, or of a PNG's eXIf chunk (1 to 8; 1 for
  // every other format).
  unsigned orientation = 1;
  // How the pixels are stored:
  bool interlaced = false;  // an Adam7 PNG; a GIF whose first frame is interlaced
  // A JPEG whose decoder holds every DCT coefficient of the frame: a
  // progressive one, or one whose first scan lacks some of its components;
  // `coefficient_bytes` is what they take (128 bytes a block, each
  // component's blocks rounded up to its sampling, as libjpeg holds them).
  bool progressive = false;
  uint64_t coefficient_bytes = 0;
  bool lossless = false;  // a WebP stored lossless (VP8L)
  bool alpha = false;     // a WebP with alpha
  bool animated = false;  // a WebP animation
};

// Reads the header of a file of `file_length` bytes from its first `length`
// bytes, `bytes`. Gives:
// - Ok, with `*header` filled and `*more` 0;
// - Ok, with `*more` set to a number of first bytes larger than `length`, when
//   the header lies beyond them (a JPEG's frame can come after long metadata):
//   call it again with that many;
// - a failure (Status::Inconsistent) that names `name` (shown as it is given)
//   and says why, with no other change: "name is empty"; "name is not a
//   picture: it starts with 68 65 6C 6C 6F ("hello")"; "name is cut short:
//   its PNG header ends at byte 12 of 33".
Status ReadPictureHeader(const std::string& name, const uint8_t* bytes, size_t length,
                         uint64_t file_length, PictureHeader* header, size_t* more);

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_PICTURE_HEADER_H_
