#include "picture_input/picture_ends.h"

namespace rgb565pack {
namespace {

uint32_t BigEndian32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// The chunks after the signature, by their lengths, up to IEND.
bool PngEndsEarly(const uint8_t* bytes, size_t length) {
  size_t at = 8;
  while (length - at >= 12) {
    const uint64_t end = uint64_t{at} + 12 + BigEndian32(bytes + at);
    if (end > length) return true;
    if (bytes[at + 4] == 'I' && bytes[at + 5] == 'E' && bytes[at + 6] == 'N' &&
        bytes[at + 7] == 'D') {
      return false;
    }
    at = static_cast<size_t>(end);
  }
  return true;
}

// The markers after SOI, as a decoder finds them: bytes before a marker are
// passed over, a segment by its length, a scan's data up to the first marker
// that is not a restart; up to EOI.
bool JpegEndsEarly(const uint8_t* bytes, size_t length) {
  size_t at = 2;
  for (;;) {
    while (at < length && bytes[at] != 0xFF) ++at;
    while (at < length && bytes[at] == 0xFF) ++at;  // fill bytes
    if (at >= length) return true;
    const uint8_t marker = bytes[at++];
    if (marker == 0xD9) return false;  // EOI
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
    if (length - at < 2) return true;
    const size_t segment = size_t{bytes[at]} << 8 | bytes[at + 1];
    if (segment > length - at) return true;
    at += segment;
    if (marker != 0xDA) continue;  // SOS: its entropy-coded data follows
    for (;; ++at) {
      if (length - at < 2) return true;
      if (bytes[at] == 0xFF && bytes[at + 1] != 0x00 &&
          !(bytes[at + 1] >= 0xD0 && bytes[at + 1] <= 0xD7)) {
        break;
      }
    }
  }
}

// The blocks, by their sizes, up to the end of the first frame's data.
bool GifEndsEarly(const uint8_t* bytes, size_t length) {
  const auto table = [](uint8_t flags) {
    return flags & 0x80 ? size_t{3} << ((flags & 7) + 1) : 0;
  };
  if (length < 13) return true;
  size_t at = 13 + table(bytes[10]);
  const auto skip_blocks = [&] {  // sub-blocks up to the empty one
    while (at < length && bytes[at] != 0) at += 1 + size_t{bytes[at]};
    if (at >= length) return false;
    ++at;
    return true;
  };
  while (at < length) {
    if (bytes[at] == 0x21) {
      at += 2;
      if (!skip_blocks()) return true;
    } else if (bytes[at] == 0x2C) {
      if (length - at < 11) return true;
      at += 10 + table(bytes[at + 9]) + 1;  // the descriptor, its colour table, the code size
      return !skip_blocks();
    } else {
      return false;  // not a frame: the decoder says what is wrong
    }
  }
  return true;
}

}  // namespace

Status CutShortAt(const std::string& name, PictureFormat format, uint64_t length) {
  return Status::Inconsistent(name + " is cut short: its " + PictureFormatName(format) +
                              " data ends at byte " + std::to_string(length));
}

bool EndsEarly(PictureFormat format, const uint8_t* bytes, size_t length) {
  switch (format) {
    case PictureFormat::kPng:
      return length < 8 || PngEndsEarly(bytes, length);
    case PictureFormat::kJpeg:
      return length < 2 || JpegEndsEarly(bytes, length);
    case PictureFormat::kGif:
      return GifEndsEarly(bytes, length);
    default:
      return false;
  }
}

}  // namespace rgb565pack
