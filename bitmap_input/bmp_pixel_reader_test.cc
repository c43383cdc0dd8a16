#include "bitmap_input/bmp_pixel_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bitmap_input/bmp_file_writer.h"
#include "bitmap_input/bmp_layout.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// A colour that tells where a pixel came from.
Bgr Marker(unsigned x, unsigned y) {
  return {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y + 1)};
}

// Reads the whole picture through the reader, in display order.
std::vector<uint8_t> ReadAllPixels(BmpPixelReader& reader) {
  std::vector<uint8_t> pixels;
  for (unsigned row = 0; row < reader.ysize(); ++row) {
    const uint8_t* bytes = reader.NextRow();
    pixels.insert(pixels.end(), bytes, bytes + 3 * reader.xsize());
  }
  return pixels;
}

std::vector<uint8_t> Expected(unsigned xsize, unsigned ysize, const PixelFunction& pixel) {
  std::vector<uint8_t> pixels;
  for (unsigned y = 0; y < ysize; ++y) {
    for (unsigned x = 0; x < xsize; ++x) {
      const Bgr c = pixel(x, y);
      pixels.insert(pixels.end(), {c.blue, c.green, c.red});
    }
  }
  return pixels;
}

TEST(BmpLayoutTest, RowsArePaddedToFourBytes) {
  const struct {
    uint16_t xsize;
    uint32_t stride;
  } cases[] = {{0, 0}, {1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {10, 32}, {65535, 196608}};
  for (const auto& c : cases) EXPECT_EQ(RowStride(c.xsize), c.stride) << "xsize " << c.xsize;
}

// Every row width pattern, pictures smaller and larger than one read block, and
// alignment bytes that are not zero: each pixel must come from its own place.
TEST(BmpPixelReaderTest, DeliversEveryPixelInDisplayOrder) {
  const struct {
    uint16_t xsize, ysize;
  } sizes[] = {{1, 1}, {1, 5},  {2, 3},     {3, 2},      {4, 4},
               {5, 7}, {10, 3}, {480, 320}, {1001, 400}, {65535, 7}};
  TempDir dir;
  BmpPixelReader reader;
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.xsize) + " x " + std::to_string(size.ysize));
    const std::string path = dir / "picture.bmp";
    ASSERT_TRUE(WriteBmpFile(path, size.xsize, size.ysize, Marker, 0xEE));
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.xsize(), size.xsize);
    EXPECT_EQ(reader.ysize(), size.ysize);
    EXPECT_TRUE(ReadAllPixels(reader) == Expected(size.xsize, size.ysize, Marker));
    reader.Close();
  }
}

TEST(BmpPixelReaderTest, TwoByTwoComesTopRowFirst) {
  TempDir dir;
  const auto header = EncodeBmpHeader(2, 2);
  std::string file(header.begin(), header.end());
  file += "\x01\x01\x01\x02\x02\x02--";  // bottom row: P00 P01, two alignment bytes
  file += "\x03\x03\x03\x04\x04\x04--";  // top row: P10 P11
  WriteBytes(dir / "2x2.bmp", file);
  BmpPixelReader reader;
  ASSERT_TRUE(reader.Open(dir / "2x2.bmp"));
  EXPECT_EQ(ReadAllPixels(reader), (std::vector<uint8_t>{3, 3, 3, 4, 4, 4, 1, 1, 1, 2, 2, 2}));
}

// Only bytes 18-19 and 22-23 give the size; the upper half of the width field,
// and every other header field, are ignored.
TEST(BmpPixelReaderTest, SizeComesFromTheLowHalvesOfTheFields) {
  TempDir dir;
  const auto header = EncodeBmpHeader(0, 0);
  const struct {
    const char* what;
    std::string size_bytes;  // bytes 18 to 23
    uint16_t xsize, ysize;
  } cases[] = {
      {"upper width bytes set", std::string("\x05\x00\x01\x00\x02\x00", 6), 5, 2},
      {"top-down height -2", std::string("\x05\x00\x00\x00\xFE\xFF", 6), 5, 65534},
      {"zero width", std::string("\x00\x00\x00\x00\x07\x00", 6), 0, 7},
      {"zero height", std::string("\x09\x00\x00\x00\x00\x00", 6), 9, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file(header.begin(), header.end());
    file.replace(18, 6, c.size_bytes);
    WriteBytes(dir / "p.bmp", file);  // no pixel array: every pixel reads as black
    BmpPixelReader reader;
    ASSERT_TRUE(reader.Open(dir / "p.bmp"));
    EXPECT_EQ(reader.xsize(), c.xsize);
    EXPECT_EQ(reader.ysize(), c.ysize);
    EXPECT_EQ(ReadAllPixels(reader), std::vector<uint8_t>(3u * c.xsize * c.ysize, 0));
  }
}

// Bytes past the end of the file read as 0: the size from a short header, and
// black pixels where the pixel array is cut off.
TEST(BmpPixelReaderTest, ShortFilesReadAsIfPaddedWithZeros) {
  TempDir dir;
  const std::string path = dir / "full.bmp";
  ASSERT_TRUE(WriteBmpFile(path, 5, 4, Marker, 0xEE));
  const std::string full = ReadBytes(path);
  const std::vector<uint8_t> all_pixels = Expected(5, 4, Marker);
  BmpPixelReader reader;
  for (size_t length = 0; length < full.size(); ++length) {
    SCOPED_TRACE("cut at " + std::to_string(length));
    WriteBytes(dir / "cut.bmp", full.substr(0, length));
    ASSERT_TRUE(reader.Open(dir / "cut.bmp"));
    EXPECT_EQ(reader.xsize(), length > 18 ? 5 : 0);
    EXPECT_EQ(reader.ysize(), length > 22 ? 4 : 0);
    const std::vector<uint8_t> pixels = ReadAllPixels(reader);
    // What a zero-padded copy of the cut file holds.
    std::string padded = full.substr(0, length) + std::string(full.size() - length, '\0');
    std::vector<uint8_t> expected;
    for (unsigned y = 0; y < reader.ysize(); ++y) {
      const size_t row_start = kPixelArrayStart + (reader.ysize() - 1 - y) * RowStride(5);
      expected.insert(expected.end(), padded.begin() + row_start,
                      padded.begin() + row_start + 3 * reader.xsize());
    }
    EXPECT_EQ(pixels, expected);
    reader.Close();
  }
  ASSERT_TRUE(reader.Open(path));
  EXPECT_EQ(ReadAllPixels(reader), all_pixels);
}

TEST(BmpPixelReaderTest, MissingFilesAndFoldersCannotBeOpened) {
  TempDir dir;
  std::filesystem::create_directory(dir / "000.bmp");
  BmpPixelReader reader;
  EXPECT_FALSE(reader.Open(dir / "000.bmp"));
  EXPECT_FALSE(reader.Open(dir / "001.bmp"));
  EXPECT_FALSE(std::filesystem::exists(dir / "001.bmp"));
}

}  // namespace
}  // namespace rgb565pack
