#include "picture_input/colour_note.h"

#include <gtest/gtest.h>

#include <string>

namespace rgb565pack {
namespace {

// PNG chunks and JPEG and WebP markers that carry colour information are
// named; plain pictures and other files get no note.
TEST(ColourNoteTest, NamesProfilesAndGammas) {
  const auto png = [](const std::string& chunk) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8) +
           std::string(13 + 4, '\0') + chunk + std::string("\0\0\0\0IDAT", 8);
  };
  const struct {
    std::string bytes, note;
  } cases[] = {
      {png(""), ""},
      {png(std::string("\0\0\0\x04gAMA\0\0\xb1\x8f", 12) + std::string(4, '\0')), ""},
      {png(std::string("\0\0\0\x04gAMA\0\x01\x86\xa0", 12) + std::string(4, '\0')),
       "a gamma of 1.00000, not sRGB's"},
      {png(std::string("\0\0\0\x02iCCP", 8) + "ab" + std::string(4, '\0')),
       "an ICC colour profile"},
      {std::string("\xff\xd8\xff\xe2\0\x10ICC_PROFILE\0", 18), "an ICC colour profile"},
      {std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11), ""},
      {"not a picture", ""},
      // Chunk sizes near 2^32 end the walk rather than wrap back onto the chunk.
      {png(std::string("\xff\xff\xff\xf4tEXt", 8)), ""},
      {std::string("RIFF\0\0\0\0WEBPEXIF\xf7\xff\xff\xff", 20) + std::string(8, '\0'), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColourNote(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.note);
  }
}

}  // namespace
}  // namespace rgb565pack
