// Picture and document formats that rgb565pack does not read, told apart so
// that a refusal names the format and says how to convert it, instead of
// showing the file's first bytes: SVG, HEIC and HEIF, AVIF, TIFF, PSD, ICO,
// JPEG XL and PDF. A file's format is told by its first bytes, whatever its
// name (the header check, for rgb565pack and the page alike); a name in a
// folder's listing, which is never opened, by its extension alone.
#ifndef RGB565PACK_PICTURE_INPUT_OTHER_FORMATS_H_
#define RGB565PACK_PICTURE_INPUT_OTHER_FORMATS_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace rgb565pack {

struct OtherFormat {
  const char* name;  // "SVG"
  const char* what;  // "an SVG drawing"
};

// The README's command that turns such files into PNGs with ImageMagick.
constexpr char kConvertToPngCommand[] =
    "mkdir -p png && for f in art/*; do convert -background none \"$f[0]\" "
    "\"png/$(basename \"${f%.*}\").png\"; done";

// The format that a file's first `length` bytes show, or nullptr for none of
// them. An SVG is XML text whose <svg element starts within its first
// kSvgSearchBytes (after an XML declaration, comments, a DOCTYPE).
constexpr size_t kSvgSearchBytes = 64 * 1024;
const OtherFormat* OtherFormatOf(const uint8_t* bytes, size_t length);

// How many first bytes of a file of `file_length` it takes to tell its format
// where the `length` at hand cannot (XML text that may be an SVG further on),
// or 0: so the answer does not depend on how much a caller read first.
size_t OtherFormatNeeds(const uint8_t* bytes, size_t length, uint64_t file_length);

// The format that a name's extension names (.svg, .svgz, .heic, .heif, .avif,
// .tif, .tiff, .psd, .ico, .jxl, .pdf, in any case), or nullptr.
const OtherFormat* OtherFormatByExtension(const std::string& name);

// "logo.svg is an SVG drawing, which rgb565pack does not read; convert it to
// PNG first, for example with ImageMagick: <kConvertToPngCommand>", for a
// file shown as `name`.
std::string NotReadMessage(const std::string& name, const OtherFormat& format);

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_OTHER_FORMATS_H_
