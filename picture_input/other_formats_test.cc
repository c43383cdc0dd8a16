#include "picture_input/other_formats.h"

#include <gtest/gtest.h>

#include <string>

namespace rgb565pack {
namespace {

std::string FormatOf(const std::string& bytes) {
  const OtherFormat* format =
      OtherFormatOf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return format != nullptr ? format->name : "";
}

std::string Ftyp(const std::string& major, const std::string& compatible) {
  const std::string box = "ftyp" + major + std::string("\0\0\0\0", 4) + compatible;
  return std::string("\0\0\0", 3) + static_cast<char>(box.size() + 4) + box;
}

TEST(OtherFormatsTest, ToldByTheirFirstBytes) {
  const struct {
    std::string bytes, format;
  } cases[] = {
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\"/>", "SVG"},
      {"\xEF\xBB\xBF  <?xml version=\"1.0\"?>\n<!-- made by hand -->\n<!DOCTYPE svg>\n<svg>",
       "SVG"},
      {"<?xml version=\"1.0\"?><svg\n  width=\"4\"/>", "SVG"},
      {Ftyp("heic", "mif1heic"), "HEIC"},
      {Ftyp("mif1", "mif1heic"), "HEIC"},
      {Ftyp("mif1", "mif1"), "HEIF"},
      {Ftyp("avif", "avifmif1miaf"), "AVIF"},
      {Ftyp("mif1", "avifmif1"), "AVIF"},
      {std::string("II*\0\x08\0\0\0", 8), "TIFF"},
      {std::string("MM\0*\0\0\0\x08", 8), "TIFF"},
      {"8BPS\0\1", "PSD"},
      {std::string("\0\0\1\0\1\0\x10\x10\0\0", 10), "ICO"},
      {"\xFF\x0A\xFA\x7F", "JPEG XL"},
      {std::string("\0\0\0\x0CJXL \r\n\x87\n\0\0", 14), "JPEG XL"},
      {"%PDF-1.7\n", "PDF"},
      // Not these formats: an MP4 video, XML that is no drawing, text, an
      // element that only begins with "svg", an icon directory of no icon.
      {Ftyp("isom", "isomavc1"), ""},
      {"<?xml version=\"1.0\"?><html/>", ""},
      {"hello, world", ""},
      {"<svgfont/>", ""},
      {std::string("\0\0\1\0\0\0", 6), ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatOf(c.bytes), c.format) << c.bytes;
}

// XML text may be an SVG further on: the first kSvgSearchBytes tell, however
// few a caller read first, so rgb565pack (which reads 1 KiB first) and the
// page (64 KiB) agree.
TEST(OtherFormatsTest, AsksForWhatItTakesToTellAnSvg) {
  const std::string doctype = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [" + std::string(5000, ' ') +
                              "]>\n<svg width=\"4\"/>\n";
  const auto* bytes = reinterpret_cast<const uint8_t*>(doctype.data());
  EXPECT_EQ(OtherFormatOf(bytes, 1024), nullptr);
  EXPECT_EQ(OtherFormatNeeds(bytes, 1024, doctype.size()), doctype.size());
  EXPECT_EQ(FormatOf(doctype), "SVG");
  EXPECT_EQ(OtherFormatNeeds(bytes, doctype.size(), doctype.size()), 0u);
  const std::string far = "<x>" + std::string(kSvgSearchBytes, ' ') + "<svg/>";
  EXPECT_EQ(OtherFormatNeeds(reinterpret_cast<const uint8_t*>(far.data()), 1024, far.size()),
            kSvgSearchBytes);
  EXPECT_EQ(FormatOf(far), "");  // past what is looked at
  EXPECT_EQ(OtherFormatNeeds(reinterpret_cast<const uint8_t*>("hello"), 5, 100), 0u);
  EXPECT_EQ(FormatOf("<svg"), "");  // cut before it shows what it is
}

TEST(OtherFormatsTest, ToldByTheirExtensionsInAListing) {
  const struct {
    std::string name, format;
  } cases[] = {
      {"logo.svg", "SVG"},   {"LOGO.SVGZ", "SVG"}, {"IMG_0001.HEIC", "HEIC"},
      {"a.heif", "HEIF"},    {"a.avif", "AVIF"},   {"scan.tif", "TIFF"},
      {"scan.tiff", "TIFF"}, {"art.psd", "PSD"},   {"favicon.ico", "ICO"},
      {"a.jxl", "JPEG XL"},  {"doc.pdf", "PDF"},   {"notes.txt", ""},
      {"svg", ""},           {"a.png", ""},
  };
  for (const auto& c : cases) {
    const OtherFormat* format = OtherFormatByExtension(c.name);
    EXPECT_EQ(format != nullptr ? format->name : "", c.format) << c.name;
  }
}

}  // namespace
}  // namespace rgb565pack
