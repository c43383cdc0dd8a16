#include "picture_input/picture_header.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "picture_input/other_formats.h"

namespace rgb565pack {
namespace {

uint32_t Big16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
uint32_t Big32(const uint8_t* p) { return Big16(p) << 16 | Big16(p + 2); }
uint32_t Little16(const uint8_t* p) { return uint32_t{p[1]} << 8 | p[0]; }
uint32_t Little24(const uint8_t* p) { return uint32_t{p[2]} << 16 | Little16(p); }
uint32_t Little32(const uint8_t* p) { return uint32_t{p[3]} << 24 | Little24(p); }

constexpr size_t kPngHeaderBytes = 33;  // the signature and the IHDR chunk with its CRC

// The formats' signatures: where a file's first bytes say what it is.
struct Signature {
  PictureFormat format;
  const char* bytes;
  size_t length;
};
constexpr Signature kSignatures[] = {
    {PictureFormat::kPng, "\x89PNG\r\n\x1a\n", 8},
    {PictureFormat::kJpeg, "\xff\xd8\xff", 3},
    {PictureFormat::kGif, "GIF87a", 6},
    {PictureFormat::kGif, "GIF89a", 6},
    {PictureFormat::kBmp, "BM", 2},
};

// The format whose signature the bytes start with (WebP's has a gap, the RIFF
// size, in it); kUnknown, with `*begun` set to the format, where the bytes are
// too few to tell but are the start of its signature.
PictureFormat FormatOf(const uint8_t* bytes, size_t length, PictureFormat* begun) {
  *begun = PictureFormat::kUnknown;
  for (const Signature& signature : kSignatures) {
    const size_t compared = std::min(length, signature.length);
    if (std::memcmp(bytes, signature.bytes, compared) != 0) continue;
    if (compared == signature.length) return signature.format;
    if (*begun == PictureFormat::kUnknown) *begun = signature.format;
  }
  const auto webp_part = [&](size_t from, size_t to, const char* text) {
    const size_t end = std::min(length, to);
    return end <= from || std::memcmp(bytes + from, text, end - from) == 0;
  };
  if (webp_part(0, 4, "RIFF") && webp_part(8, 12, "WEBP")) {
    if (length >= 12) return PictureFormat::kWebp;
    if (*begun == PictureFormat::kUnknown) *begun = PictureFormat::kWebp;
  }
  return PictureFormat::kUnknown;
}

std::string Number(uint64_t value) { return std::to_string(value); }

// Reads one format's header from the bytes at hand. Each reader says what it
// needs next with Need(): that many first bytes, which the caller fetches, or
// finds past the end of the file (a file cut short).
class HeaderReading {
 public:
  HeaderReading(const std::string& name, const uint8_t* bytes, size_t length, uint64_t file_length,
                PictureFormat format)
      : name_(name), bytes_(bytes), length_(length), file_length_(file_length), format_(format) {}

  // Whether the first `count` bytes are at hand. When they are not, the
  // reading stops with what to do: ask for more, or say the file is cut short.
  bool Have(uint64_t count) {
    if (count <= length_) return true;
    if (count <= file_length_) {
      // Metadata can run long before a JPEG's frame: ask for room to spare, so
      // that a file of many segments takes a few calls, not one a segment.
      const uint64_t generous =
          std::max<uint64_t>(count, std::min<uint64_t>(file_length_, 2 * length_));
      more_ = static_cast<size_t>(std::min<uint64_t>(generous, SIZE_MAX));
      return false;
    }
    failure_ = Status::Inconsistent(
        name_ + " is cut short: its " + PictureFormatName(format_) + " header ends at byte " +
        Number(std::min<uint64_t>(length_, file_length_)) + " of " + Number(count));
    return false;
  }
  bool Corrupt(const std::string& why) {
    failure_ =
        Status::Inconsistent(name_ + " is not a valid " + PictureFormatName(format_) + ": " + why);
    return false;
  }

  // Whether the file holds its first `count` bytes at all.
  bool InFile(uint64_t count) const { return count <= file_length_; }
  const uint8_t* bytes() const { return bytes_; }
  size_t more() const { return more_; }
  const Status& failure() const { return failure_; }

 private:
  const std::string& name_;
  const uint8_t* bytes_;
  size_t length_;
  uint64_t file_length_;
  PictureFormat format_;
  size_t more_ = 0;
  Status failure_;
};

// The orientation in an EXIF block (a TIFF structure: byte order, 42, the
// first directory's offset), read as Chromium reads it: tag 0x112, a SHORT of
// count 1, in the first directory or the EXIF directory it points to; a value
// outside 1 to 8 is no orientation. `*orientation` keeps its value where the
// block has none.
void ReadExifOrientation(const uint8_t* tiff, size_t length, unsigned* orientation) {
  if (length < 8) return;
  const bool big = tiff[0] == 'M' && tiff[1] == 'M';
  if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) return;
  const auto u16 = [&](size_t at) { return big ? Big16(tiff + at) : Little16(tiff + at); };
  const auto u32 = [&](size_t at) { return big ? Big32(tiff + at) : Little32(tiff + at); };
  if (u16(2) != 42) return;
  constexpr unsigned kShort = 3, kLong = 4;
  constexpr unsigned kOrientationTag = 0x112, kExifDirectoryTag = 0x8769;
  uint64_t directory = u32(4);
  for (int depth = 0; depth < 2; ++depth) {  // the first directory, then the EXIF one
    if (directory + 2 > length) return;
    const unsigned entries = u16(static_cast<size_t>(directory));
    uint64_t next = 0;
    for (uint64_t i = 0, at = directory + 2; i < entries && at + 12 <= length; ++i, at += 12) {
      const size_t entry = static_cast<size_t>(at);
      const unsigned tag = u16(entry), type = u16(entry + 2);
      const uint32_t count = u32(entry + 4);
      if (tag == kOrientationTag && type == kShort && count == 1) {
        const unsigned value = u16(entry + 8);
        *orientation = value >= 1 && value <= 8 ? value : 1;
      } else if (tag == kExifDirectoryTag && type == kLong && count == 1 && depth == 0) {
        next = u32(entry + 8);
      }
    }
    if (next == 0) return;
    directory = next;
  }
}

bool ReadPng(HeaderReading& reading, PictureHeader* header) {
  if (!reading.Have(kPngHeaderBytes)) return false;
  const uint8_t* bytes = reading.bytes();
  if (Big32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
    return reading.Corrupt("its first chunk is not a 13-byte IHDR");
  }
  header->width = Big32(bytes + 16);
  header->height = Big32(bytes + 20);
  header->interlaced = bytes[28] != 0;
  if (header->width == 0 || header->height == 0 || header->width > 0x7FFFFFFF ||
      header->height > 0x7FFFFFFF) {
    return reading.Corrupt("its header gives a size of " + Number(header->width) + " x " +
                           Number(header->height));
  }
  // An eXIf chunk before the pixel data turns the picture, as in a browser.
  for (uint64_t at = kPngHeaderBytes;;) {
    if (!reading.Have(at + 8)) return false;
    const uint32_t size = Big32(reading.bytes() + at);
    const uint8_t* type = reading.bytes() + at + 4;
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
    if (std::memcmp(type, "eXIf", 4) == 0) {
      if (!reading.Have(at + 8 + size)) return false;
      ReadExifOrientation(reading.bytes() + at + 8, size, &header->orientation);
    }
    at += uint64_t{12} + size;
  }
  return true;
}

bool IsStartOfFrame(uint8_t marker) {
  // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The bytes of a frame's DCT coefficients as libjpeg holds them whole: each
// component's 8 x 8 blocks, rounded up to its sampling factors, 128 bytes a
// block. `specs` are the frame header's 3 bytes a component (id, sampling as
// H << 4 | V, table).
uint64_t CoefficientBytes(const uint8_t* specs, unsigned components, uint32_t width,
                          uint32_t height) {
  unsigned most_h = 1, most_v = 1;
  for (unsigned i = 0; i < components; ++i) {
    most_h = std::max(most_h, unsigned{specs[3 * i + 1]} >> 4);
    most_v = std::max(most_v, unsigned{specs[3 * i + 1]} & 15u);
  }
  const auto up = [](uint64_t value, uint64_t step) { return (value + step - 1) / step * step; };
  uint64_t bytes = 0;
  for (unsigned i = 0; i < components; ++i) {
    const unsigned h = std::max(1u, unsigned{specs[3 * i + 1]} >> 4);
    const unsigned v = std::max(1u, unsigned{specs[3 * i + 1]} & 15u);
    const uint64_t across = (uint64_t{width} * h + 8 * most_h - 1) / (8 * most_h);
    const uint64_t down = (uint64_t{height} * v + 8 * most_v - 1) / (8 * most_v);
    bytes += up(across, h) * up(down, v) * 128;
  }
  return bytes;
}

// Walks the segments up to the first scan, as a JPEG decoder reads its header:
// the frame's size, and every EXIF block on the way for its orientation.
bool ReadJpeg(HeaderReading& reading, PictureHeader* header) {
  bool have_frame = false;
  unsigned components = 0;
  for (uint64_t at = 2;;) {
    if (!reading.Have(at + 2)) return false;
    const uint8_t* bytes = reading.bytes();
    if (bytes[at] != 0xFF) return reading.Corrupt("byte " + Number(at) + " is not a marker");
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xD8) return reading.Corrupt("it has no scan");
    if (!reading.Have(at + 4)) return false;
    const uint32_t size = Big16(reading.bytes() + at + 2);
    if (size < 2) return reading.Corrupt("a segment at byte " + Number(at) + " is too short");
    if (marker == 0xDA) {
      if (!have_frame) return reading.Corrupt("its scan comes before its frame header");
      // A first scan of fewer components than the frame's: the others come in
      // scans of their own, and the decoder holds the whole frame meanwhile.
      if (!reading.Have(at + 5)) return false;
      if (reading.bytes()[at + 4] < components) header->progressive = true;
      if (!header->progressive) header->coefficient_bytes = 0;
      return true;
    }
    if (IsStartOfFrame(marker)) {
      if (have_frame) return reading.Corrupt("it has two frame headers");
      if (!reading.Have(at + 10)) return false;
      header->height = Big16(reading.bytes() + at + 5);
      header->width = Big16(reading.bytes() + at + 7);
      if (header->width == 0 || header->height == 0) {
        return reading.Corrupt("its frame header gives a size of " + Number(header->width) + " x " +
                               Number(header->height));
      }
      components = reading.bytes()[at + 9];
      if (!reading.Have(at + 10 + 3 * uint64_t{components})) return false;
      header->progressive = (marker & 3) == 2;  // SOF2, SOF6, SOF10, SOF14
      header->coefficient_bytes =
          CoefficientBytes(reading.bytes() + at + 10, components, header->width, header->height);
      have_frame = true;
    } else if (marker == 0xE1) {
      if (!reading.Have(at + 2 + size)) return false;
      const uint8_t* data = reading.bytes() + at + 4;
      if (size >= 2 + 14 && std::memcmp(data, "Exif\0", 5) == 0) {
        ReadExifOrientation(data + 6, size - 2 - 6, &header->orientation);
      }
    }
    at += 2 + size;
  }
}

// A GIF is drawn on its logical screen, grown to take in its first frame
// where that frame reaches past it (as Chromium's decoder, Wuffs, does).
bool ReadGif(HeaderReading& reading, PictureHeader* header) {
  if (!reading.Have(13)) return false;
  uint32_t width = Little16(reading.bytes() + 6), height = Little16(reading.bytes() + 8);
  const uint8_t flags = reading.bytes()[10];
  uint64_t at = 13 + (flags & 0x80 ? 3u << ((flags & 7) + 1) : 0);
  for (;;) {
    if (!reading.Have(at + 1)) return false;
    const uint8_t block = reading.bytes()[at];
    if (block == 0x2C) {  // the first frame's descriptor
      if (!reading.Have(at + 10)) return false;
      const uint8_t* frame = reading.bytes() + at + 1;
      width = std::max(width, Little16(frame) + Little16(frame + 4));
      height = std::max(height, Little16(frame + 2) + Little16(frame + 6));
      header->interlaced = (frame[8] & 0x40) != 0;
      break;
    }
    if (block != 0x21) return reading.Corrupt("it has no frame");
    // An extension: its label, then sub-blocks up to an empty one.
    for (at += 2;;) {
      if (!reading.Have(at + 1)) return false;
      const uint8_t size = reading.bytes()[at];
      at += 1 + size;
      if (size == 0) break;
    }
  }
  if (width == 0 || height == 0) {
    return reading.Corrupt("it gives a size of " + Number(width) + " x " + Number(height));
  }
  header->width = width;
  header->height = height;
  return true;
}

// The canvas of an extended WebP, or the frame of a simple one (lossy VP8 or
// lossless VP8L). An EXIF chunk does not turn a WebP in Chromium.
bool ReadWebp(HeaderReading& reading, PictureHeader* header) {
  if (!reading.Have(20)) return false;
  const uint8_t* chunk = reading.bytes() + 12;
  if (std::memcmp(chunk, "VP8X", 4) == 0) {
    if (!reading.Have(30)) return false;
    const uint8_t flags = reading.bytes()[20];
    header->alpha = (flags & 0x10) != 0;
    header->animated = (flags & 0x02) != 0;
    header->width = Little24(reading.bytes() + 24) + 1;
    header->height = Little24(reading.bytes() + 27) + 1;
    // The chunks after it, up to the picture's own (or an animation's first
    // frame), tell a lossless picture from a lossy one.
    for (uint64_t at = 12 + 8 + uint64_t{Little32(reading.bytes() + 16)};;) {
      if (!reading.InFile(at + 8)) break;  // none: its decoder says so
      if (!reading.Have(at + 8)) return false;
      const uint8_t* next = reading.bytes() + at;
      if (std::memcmp(next, "VP8L", 4) == 0) header->lossless = true;
      if (std::memcmp(next, "VP8L", 4) == 0 || std::memcmp(next, "VP8 ", 4) == 0 ||
          std::memcmp(next, "ANMF", 4) == 0) {
        break;
      }
      const uint32_t size = Little32(next + 4);
      at += uint64_t{8} + size + (size & 1);
    }
  } else if (std::memcmp(chunk, "VP8 ", 4) == 0) {
    if (!reading.Have(30)) return false;
    const uint8_t* frame = reading.bytes() + 20;
    if (frame[3] != 0x9D || frame[4] != 0x01 || frame[5] != 0x2A) {
      return reading.Corrupt("its VP8 frame has no start code");
    }
    header->width = Little16(frame + 6) & 0x3FFF;
    header->height = Little16(frame + 8) & 0x3FFF;
  } else if (std::memcmp(chunk, "VP8L", 4) == 0) {
    if (!reading.Have(25)) return false;
    const uint8_t* frame = reading.bytes() + 20;
    if (frame[0] != 0x2F) return reading.Corrupt("its VP8L frame has no signature");
    const uint32_t bits = Little32(frame + 1);
    header->width = (bits & 0x3FFF) + 1;
    header->height = (bits >> 14 & 0x3FFF) + 1;
    header->lossless = true;
    header->alpha = (bits >> 28 & 1) != 0;
  } else {
    return reading.Corrupt("its first chunk is not VP8, VP8L or VP8X");
  }
  if (header->width == 0 || header->height == 0) {
    return reading.Corrupt("it gives a size of " + Number(header->width) + " x " +
                           Number(header->height));
  }
  return true;
}

// The information header: BITMAPCOREHEADER (12 bytes, 16-bit sides) or a
// later one (32-bit sides; a negative height is a picture stored top-down).
bool ReadBmp(HeaderReading& reading, PictureHeader* header) {
  if (!reading.Have(18)) return false;
  const uint32_t info_size = Little32(reading.bytes() + 14);
  if (info_size == 12) {
    if (!reading.Have(22)) return false;
    header->width = Little16(reading.bytes() + 18);
    header->height = Little16(reading.bytes() + 20);
  } else {
    if (!reading.Have(26)) return false;
    const int64_t width = static_cast<int32_t>(Little32(reading.bytes() + 18));
    const int64_t height = static_cast<int32_t>(Little32(reading.bytes() + 22));
    if (width <= 0 || height == 0 || height == INT32_MIN) {
      return reading.Corrupt("its header gives a size of " + std::to_string(width) + " x " +
                             std::to_string(height));
    }
    header->width = static_cast<uint32_t>(width);
    header->height = static_cast<uint32_t>(height < 0 ? -height : height);
  }
  if (header->width == 0 || header->height == 0) {
    return reading.Corrupt("its header gives a size of " + Number(header->width) + " x " +
                           Number(header->height));
  }
  return true;
}

// "68 65 6C 6C 6F ("hello")": up to 8 first bytes, in hex and as text with a
// dot for each byte that is not printable ASCII.
std::string FirstBytes(const uint8_t* bytes, size_t length) {
  const size_t shown = std::min<size_t>(length, 8);
  std::string hex, text;
  for (size_t i = 0; i < shown; ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%s%02X", i ? " " : "", bytes[i]);
    hex += pair;
    text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
  }
  return hex + " (\"" + text + "\")";
}

}  // namespace

const char* PictureFormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::kPng:
      return "PNG";
    case PictureFormat::kJpeg:
      return "JPEG";
    case PictureFormat::kGif:
      return "GIF";
    case PictureFormat::kWebp:
      return "WebP";
    case PictureFormat::kBmp:
      return "BMP";
    case PictureFormat::kUnknown:
      break;
  }
  return "unknown";
}

bool HasPictureExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const char* known : {"png", "jpg", "jpeg", "gif", "webp", "bmp"}) {
    if (extension == known) return true;
  }
  return false;
}

Status ReadPictureHeader(const std::string& name, const uint8_t* bytes, size_t length,
                         uint64_t file_length, PictureHeader* header, size_t* more) {
  *more = 0;
  length = static_cast<size_t>(std::min<uint64_t>(length, file_length));
  if (file_length == 0) return Status::Inconsistent(name + " is empty");
  PictureFormat begun = PictureFormat::kUnknown;
  const PictureFormat format = FormatOf(bytes, length, &begun);
  if (length == 0) {  // none of a file that has some
    *more = static_cast<size_t>(std::min<uint64_t>(file_length, 64));
    return Status::Ok();
  }
  if (format == PictureFormat::kUnknown) {
    if (begun == PictureFormat::kUnknown) {
      if (const OtherFormat* other = OtherFormatOf(bytes, length)) {
        return Status::Inconsistent(NotReadMessage(name, *other));
      }
      if (const size_t needed = OtherFormatNeeds(bytes, length, file_length)) {
        *more = needed;  // XML text: an SVG's element may come later
        return Status::Ok();
      }
      return Status::Inconsistent(name + " is not a picture: it starts with " +
                                  FirstBytes(bytes, length));
    }
    if (length < file_length) {  // a signature begun: more bytes will tell
      *more = static_cast<size_t>(std::min<uint64_t>(file_length, 64));
      return Status::Ok();
    }
  }
  // A file that is only the start of a signature is named as that format's,
  // cut short.
  PictureHeader read;
  read.format = format != PictureFormat::kUnknown ? format : begun;
  bool done = false;
  HeaderReading reading(name, bytes, length, file_length, read.format);
  switch (read.format) {
    case PictureFormat::kPng:
      done = ReadPng(reading, &read);
      break;
    case PictureFormat::kJpeg:
      done = ReadJpeg(reading, &read);
      break;
    case PictureFormat::kGif:
      done = ReadGif(reading, &read);
      break;
    case PictureFormat::kWebp:
      done = ReadWebp(reading, &read);
      break;
    case PictureFormat::kBmp:
      done = ReadBmp(reading, &read);
      break;
    case PictureFormat::kUnknown:
      break;
  }
  if (!done) {
    *more = reading.more();
    return reading.failure();
  }
  if (read.orientation >= 5) std::swap(read.width, read.height);
  *header = read;
  return Status::Ok();
}

}  // namespace rgb565pack
