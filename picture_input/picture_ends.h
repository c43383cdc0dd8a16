// Whether a picture file, held whole, ends before its own structure says it
// ends: a PNG whose chunks stop before IEND, a JPEG whose segments and scans
// stop before EOI, a GIF whose first frame's blocks stop before their
// terminator. Only the container is walked (chunk lengths, marker segments,
// block sizes), never the pixels: a file whose compressed data stops early
// inside a well-formed container (a scan cut and closed with EOI) is not
// found here. For the decoder that pads what is missing (stb_image). WebP,
// BMP and unknown formats: never ends early here (their decoders tell).
#ifndef RGB565PACK_PICTURE_INPUT_PICTURE_ENDS_H_
#define RGB565PACK_PICTURE_INPUT_PICTURE_ENDS_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/status.h"
#include "picture_input/picture_header.h"

namespace rgb565pack {

bool EndsEarly(PictureFormat format, const uint8_t* bytes, size_t length);

// "NAME is cut short: its PNG data ends at byte N", for a file of `length`
// bytes that ends early: the decoders' words.
Status CutShortAt(const std::string& name, PictureFormat format, uint64_t length);

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_PICTURE_ENDS_H_
