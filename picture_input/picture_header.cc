// PROVISIONAL stand-in until the decoders land: BMP only.
#include "picture_input/picture_header.h"

#include "files/little_endian.h"
#include "files/printable_name.h"

namespace rgb565pack {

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
    default:
      return "unknown";
  }
}

bool HasPictureExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext;
  for (char c : name.substr(dot + 1)) ext += c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif" || ext == "webp" ||
         ext == "bmp";
}

Status ReadPictureHeader(const std::string& name, const uint8_t* bytes, size_t length,
                         uint64_t file_length, PictureHeader* header, size_t* more) {
  *more = 0;
  if (file_length == 0) return Status::Inconsistent(PrintableName(name) + " is empty");
  if (length >= 26 && bytes[0] == 'B' && bytes[1] == 'M') {
    header->format = PictureFormat::kBmp;
    header->width = GetLittleEndian(bytes + 18, 2);
    header->height = GetLittleEndian(bytes + 22, 2);
    return Status::Ok();
  }
  return Status::Inconsistent(PrintableName(name) + " is not a picture");
}

}  // namespace rgb565pack
