#include "bitmap_input/bmp_pixel_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bitmap_input/bmp_layout.h"
#include "testing/bmp_file_writer.h"
#include "testing/served_layout.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::PixelsAsServedLayout;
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
    const uint8_t* bytes = nullptr;
    EXPECT_TRUE(reader.NextRow(&bytes).ok());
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

// Every row width pattern, pictures smaller and larger than one read block, a
// row that straddles two blocks (1000 x 175: the first block ends inside the
// top row), and alignment bytes that are not zero: each pixel must come from
// its own place.
TEST(BmpPixelReaderTest, DeliversEveryPixelInDisplayOrder) {
  const struct {
    uint16_t xsize, ysize;
  } sizes[] = {{1, 1},  {1, 5},     {2, 3},      {3, 2},      {4, 4},    {5, 7},
               {10, 3}, {480, 320}, {1000, 175}, {1001, 400}, {65535, 7}};
  TempDir dir;
  BmpPixelReader reader;
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.xsize) + " x " + std::to_string(size.ysize));
    const std::string path = dir / "picture.bmp";
    ASSERT_TRUE(WriteBmpFile(path, size.xsize, size.ysize, Marker, 0xEE));
    ASSERT_TRUE(reader.Open(path).ok());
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
  ASSERT_TRUE(reader.Open(dir / "2x2.bmp").ok());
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
    ASSERT_TRUE(reader.Open(dir / "p.bmp").ok());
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
  BmpPixelReader reader;
  for (size_t length = 0; length <= full.size(); ++length) {
    SCOPED_TRACE("cut at " + std::to_string(length));
    WriteBytes(dir / "cut.bmp", full.substr(0, length));
    ASSERT_TRUE(reader.Open(dir / "cut.bmp").ok());
    EXPECT_EQ(reader.xsize(), length > 18 ? 5 : 0);
    EXPECT_EQ(reader.ysize(), length > 22 ? 4 : 0);
    EXPECT_EQ(ReadAllPixels(reader), PixelsAsServedLayout(full.substr(0, length)));
    reader.Close();
  }
  EXPECT_EQ(PixelsAsServedLayout(full), Expected(5, 4, Marker));
}

// Other kinds of BMP, and random bytes, are read as if they had the served
// layout; nothing is rejected.
TEST(BmpPixelReaderTest, AnyFileIsReadAsTheServedLayout) {
  const auto header = [](int32_t width, int32_t height, uint16_t bits, uint32_t compression) {
    std::string bytes(54, '\0');
    const auto put = [&](size_t at, uint32_t value, int count) {
      for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put(10, 54, 4), put(14, 40, 4), put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4), put(26, 1, 2), put(28, bits, 2);
    put(30, compression, 4);
    return bytes;
  };
  std::mt19937 random(2024);
  const auto noise = [&](size_t count) {
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
  };
  std::vector<std::pair<std::string, std::string>> files = {
      {"32-bit", header(3, 2, 32, 0) + noise(3 * 2 * 4)},
      {"top-down, height -3", header(4, -3, 24, 0) + noise(12 * 3)},
      {"RLE8 with a colour table", header(6, 2, 8, 1) + noise(1024) + "\x03\x01\x00\x01"},
      {"sizes 1 x 1", header(1, 1, 24, 0) + noise(4)},
  };
  for (int i = 0; i < 50; ++i) {
    std::string bytes = noise(54 + random() % 200);
    bytes[19] = static_cast<char>(random() % 2), bytes[23] = 0;  // small enough to read through
    files.push_back({"random header " + std::to_string(i), bytes});
  }
  TempDir dir;
  BmpPixelReader reader;
  for (const auto& [what, bytes] : files) {
    SCOPED_TRACE(what);
    WriteBytes(dir / "p.bmp", bytes);
    ASSERT_TRUE(reader.Open(dir / "p.bmp").ok());
    EXPECT_EQ(ReadAllPixels(reader), PixelsAsServedLayout(bytes));
    reader.Close();
  }
}

// Small blocks put block edges inside rows everywhere, and make rows wider
// than a block: every row must still come whole and from its own place.
TEST(BmpPixelReaderTest, RowsComeWholeWhateverTheBlockSize) {
  TempDir dir;
  const std::string path = dir / "picture.bmp";
  ASSERT_TRUE(WriteBmpFile(path, 37, 23, Marker, 0xEE));
  // Rows of 112 bytes from byte 54: a first read of 2600 bytes ends inside the
  // top row (bytes 2518-2628), which the first row must then not be taken from.
  for (const uint32_t block_bytes : {64u, 100u, 111u, 112u, 1000u, 2600u, 2628u, 3000u}) {
    SCOPED_TRACE("block of " + std::to_string(block_bytes) + " bytes");
    BmpPixelReader reader(block_bytes);
    ASSERT_TRUE(reader.Open(path).ok());
    EXPECT_TRUE(ReadAllPixels(reader) == Expected(37, 23, Marker));
  }
}

// What is not a regular file is refused at once, never read and never waited
// on: opening a FIFO that no one writes to would block for ever.
TEST(BmpPixelReaderTest, OnlyRegularFilesOpen) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder.bmp");
  ASSERT_EQ(mkfifo((dir / "fifo.bmp").c_str(), 0644), 0);
  const struct {
    std::string path;
    bool (Status::*is)() const;
    std::string message;
  } cases[] = {
      {dir / "missing.bmp", &Status::IsNotFound,
       "cannot open " + dir / "missing.bmp" + ": No such file or directory"},
      {dir / "folder.bmp", &Status::IsNotRegularFile,
       dir / "folder.bmp" + " is a folder, not a regular file"},
      {dir / "fifo.bmp", &Status::IsNotRegularFile,
       dir / "fifo.bmp" + " is a FIFO, not a regular file"},
      {"/dev/zero", &Status::IsNotRegularFile,
       "/dev/zero is a character device, not a regular file"},
  };
  BmpPixelReader reader;
  for (const auto& c : cases) {
    const Status opened = reader.Open(c.path);
    EXPECT_TRUE((opened.*c.is)()) << c.path;
    EXPECT_EQ(opened.message(), c.message);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.bmp"));
}

// The reader describes how the file it opened differs from the served layout,
// as bmp_layout.h words it; a file larger than its read block has its length
// found without reading it all.
TEST(BmpPixelReaderTest, DescribesTheFileItOpened) {
  TempDir dir;
  BmpPixelReader reader;
  const auto header = EncodeBmpHeader(1000, 400);  // 1.2 MB of pixels
  const std::string whole = std::string(header.begin(), header.end()) +
                            std::string(uint64_t{RowStride(1000)} * 400, '\x10');
  const auto small = EncodeBmpHeader(2, 2);
  std::string deep = std::string(small.begin(), small.end()) + std::string(16, '\0');
  deep[28] = 32;  // bits per pixel
  const struct {
    const char* what;
    std::string file;
    std::string words;
  } cases[] = {
      {"whole", whole, ""},
      {"cut", whole.substr(0, whole.size() - 1),
       "only 1200053 of the 1200054 bytes that its size needs (the missing pixels come out "
       "black)"},
      {"small, 32 bits per pixel", deep, "32 bits per pixel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir / "p.bmp", c.file);
    ASSERT_TRUE(reader.Open(dir / "p.bmp").ok());
    EXPECT_EQ(reader.layout_differences(), c.words);
    reader.Close();
  }
}

}  // namespace
}  // namespace rgb565pack
