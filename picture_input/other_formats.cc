/*
 * Recognises formats the program refuses, by content or by extension, and words the refusal.
 * OtherFormatOf tries fixed signatures first, then the brands of an ftyp box, and last a search
 * through XML text, the one test that can need far more than a few bytes. OtherFormatNeeds reruns
 * it to decide whether a caller should fetch more. Matches are pointers to the constants below,
 * which live as long as the program, so nobody frees them; nullptr means no match.
 */
#include "picture_input/other_formats.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace rgb565pack {
namespace {

constexpr OtherFormat kSvg = {"SVG", "an SVG drawing"};
constexpr OtherFormat kHeic = {"HEIC", "a HEIC picture"};
constexpr OtherFormat kHeif = {"HEIF", "a HEIF picture"};
constexpr OtherFormat kAvif = {"AVIF", "an AVIF picture"};
constexpr OtherFormat kTiff = {"TIFF", "a TIFF picture"};
constexpr OtherFormat kPsd = {"PSD", "a Photoshop document (PSD)"};
constexpr OtherFormat kIco = {"ICO", "a Windows icon (ICO)"};
constexpr OtherFormat kJpegXl = {"JPEG XL", "a JPEG XL picture"};
constexpr OtherFormat kPdf = {"PDF", "a PDF document"};

bool StartsWith(const uint8_t* bytes, size_t length, std::string_view prefix) {
  // The length test comes first, so memcmp never reads past a short buffer. A prefix holding a NUL
  // must come as a string_view with its length, as a bare literal would end at the NUL.
  return length >= prefix.size() && std::memcmp(bytes, prefix.data(), prefix.size()) == 0;
}

uint32_t Big32(const uint8_t* p) {
  // Each byte is widened before its shift: as a plain int, a first byte of 0x80 or more would
  // shift into the sign bit.
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// An ISO base media file (HEIF, AVIF, and MP4 video) starts with its ftyp
// box: its size, "ftyp", the major brand, a version, the compatible brands.
const OtherFormat* IsoMediaFormat(const uint8_t* bytes, size_t length) {
  if (length < 12 || std::memcmp(bytes + 4, "ftyp", 4) != 0) return nullptr;
  // Brands count only inside the box and the bytes at hand. A box size below 12 leaves none to
  // compare, so the answer is nullptr.
  const size_t end = std::min<size_t>(length, Big32(bytes));
  const auto has_brand = [&](std::string_view brands) {
    // Offsets run 8, 16, 20, 24: the major brand, then the compatible ones.
    for (size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {  // the version is no brand
      // The list holds four-letter brands parted by one space, hence steps of 5.
      for (size_t b = 0; b + 4 <= brands.size(); b += 5) {
        if (std::memcmp(bytes + at, brands.data() + b, 4) == 0) return true;
      }
    }
    return false;
  };
  // The specific brands go before the general ones, as a file may list both: major mif1 with
  // compatible mif1 and heic must come out as HEIC, not HEIF.
  if (has_brand("avif avis")) return &kAvif;
  if (has_brand("heic heix heim heis hevc hevx")) return &kHeic;
  if (has_brand("mif1 msf1 heif")) return &kHeif;
  return nullptr;
}

// An SVG is XML text: after a byte-order mark and white space, "<", and an
// <svg element before long.
bool IsXml(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const size_t start = text.find_first_not_of(" \t\r\n");
  return start != std::string_view::npos && text[start] == '<';
}

const OtherFormat* XmlFormat(const uint8_t* bytes, size_t length) {
  // The cap keeps the answer the same for a caller that holds more than kSvgSearchBytes.
  std::string_view text(reinterpret_cast<const char*>(bytes), std::min(length, kSvgSearchBytes));
  if (!IsXml(text)) return nullptr;
  // The byte after "<svg" must be there too, so text cut right behind it is no match yet.
  for (size_t at = text.find("<svg"); at != std::string_view::npos && at + 4 < text.size();
       at = text.find("<svg", at + 1)) {
    const char after = text[at + 4];
    // The name has to end here; "<svgfont" fails, and the search goes on from the next character.
    if (after == ' ' || after == '>' || after == '/' || after == '\t' || after == '\r' ||
        after == '\n') {
      return &kSvg;
    }
  }
  return nullptr;
}

}  // namespace

const OtherFormat* OtherFormatOf(const uint8_t* bytes, size_t length) {
  if (StartsWith(bytes, length, "%PDF-")) return &kPdf;
  if (StartsWith(bytes, length, "8BPS")) return &kPsd;
  if (StartsWith(bytes, length, std::string_view("II*\0", 4)) ||
      StartsWith(bytes, length, std::string_view("MM\0*", 4)) ||
      StartsWith(bytes, length, std::string_view("II+\0", 4)) ||
      StartsWith(bytes, length, std::string_view("MM\0+", 4))) {
    return &kTiff;  // classic and BigTIFF, either byte order
  }
  if (StartsWith(bytes, length, "\xFF\x0A") ||
      StartsWith(bytes, length, std::string_view("\0\0\0\x0CJXL \r\n\x87\n", 12))) {
    return &kJpegXl;  // a bare codestream, or the container
  }
  // An icon directory: reserved 0, type 1, and at least one picture.
  if (StartsWith(bytes, length, std::string_view("\0\0\1\0", 4)) && length >= 6 &&
      (bytes[4] != 0 || bytes[5] != 0)) {
    // The picture count takes two bytes, and either one being nonzero is enough, so their order
    // does not matter.
    return &kIco;
  }
  if (const OtherFormat* media = IsoMediaFormat(bytes, length)) return media;
  return XmlFormat(bytes, length);
}

size_t OtherFormatNeeds(const uint8_t* bytes, size_t length, uint64_t file_length) {
  const size_t needed = static_cast<size_t>(std::min<uint64_t>(file_length, kSvgSearchBytes));
  // Zero once the caller holds `needed` bytes, so a caller that fetches what was asked is not
  // asked again. With 1024 bytes of a 200000-byte XML file the answer is 65536; for a 5000-byte
  // file it is 5000.
  if (length >= needed || OtherFormatOf(bytes, length) != nullptr) return 0;
  return IsXml(std::string_view(reinterpret_cast<const char*>(bytes), length)) ? needed : 0;
}

const OtherFormat* OtherFormatByExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return nullptr;
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) {
    // Only ASCII letters are folded, so the result does not hang on the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  static constexpr struct {
    const char* extension;
    const OtherFormat* format;
  } kExtensions[] = {
      {"svg", &kSvg},   {"svgz", &kSvg},   {"heic", &kHeic}, {"heif", &kHeif},
      {"avif", &kAvif}, {"tif", &kTiff},   {"tiff", &kTiff}, {"psd", &kPsd},
      {"ico", &kIco},   {"jxl", &kJpegXl}, {"pdf", &kPdf},
  };
  for (const auto& known : kExtensions) {
    if (extension == known.extension) return known.format;
  }
  return nullptr;
}

std::string NotReadMessage(const std::string& name, const OtherFormat& format) {
  return name + " is " + format.what +
         ", which rgb565pack does not read; convert it to PNG first, for example with "
         "ImageMagick: " +
         kConvertToPngCommand;
}

}  // namespace rgb565pack
