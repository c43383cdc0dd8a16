// Previews read in blocks: whatever the block size (one row, rows split
// unevenly, all rows at once), the BMP is the same, and it is the picture's
// pixels widened by repeating each component's top bits, bottom row first.
#include "unpack/preview_bmp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "bitmap_input/bmp_layout.h"
#include "files/little_endian.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The BMP of `xsize` x `ysize` RGB565 pixels `packed` (low byte first), written
// out here from the formats' definitions.
std::string ExpectedBmp(const std::string& packed, unsigned xsize, unsigned ysize) {
  const auto header = EncodeBmpHeader(static_cast<uint16_t>(xsize), static_cast<uint16_t>(ysize));
  std::string bmp(header.begin(), header.end());
  bmp.replace(6, 4, "r565");  // the mark of rgb565unpack's previews
  for (unsigned row = ysize; row-- > 0;) {
    std::string stored;
    for (unsigned x = 0; x < xsize; ++x) {
      const unsigned value =
          GetLittleEndian(reinterpret_cast<const uint8_t*>(&packed[2 * (row * xsize + x)]), 2);
      const unsigned r = value >> 11, g = (value >> 5) & 63, b = value & 31;
      stored += {static_cast<char>(b << 3 | b >> 2), static_cast<char>(g << 2 | g >> 4),
                 static_cast<char>(r << 3 | r >> 2)};
    }
    stored.resize(RowStride(static_cast<uint16_t>(xsize)), '\0');
    bmp += stored;
  }
  return bmp;
}

TEST(PreviewBmpWriterTest, AnyBlockSizeGivesTheSameBmp) {
  TempDir dir;
  // Two pictures end to end: 5 x 7 at offset 0, then 3 x 4.
  std::string data;
  for (unsigned i = 0; i < 2 * (35 + 12); ++i) data += static_cast<char>(i * 37 + 11);
  WriteBytes(dir / "BMPDATA.BIN", data);
  File pixel_data;
  FileFacts facts;
  ASSERT_TRUE(RealFileSystem().OpenForReading(dir / "BMPDATA.BIN", &pixel_data, &facts).ok());
  const TableEntry entries[] = {{0, 5, 7, 0}, {1, 3, 4, 70}};
  for (const size_t block : {size_t{1}, size_t{7}, size_t{24}, size_t{64}, size_t{1} << 18}) {
    SCOPED_TRACE(block);
    PreviewBmpWriter writer(RealFileSystem(), block);
    for (const TableEntry& entry : entries) {
      ASSERT_TRUE(writer.Write(pixel_data, entry, dir / "preview.bmp").ok());
      EXPECT_EQ(ReadBytes(dir / "preview.bmp"),
                ExpectedBmp(data.substr(entry.offset, 2u * entry.xsize * entry.ysize), entry.xsize,
                            entry.ysize));
    }
  }
}

#if !defined(_WIN32)
uint64_t InodeOf(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 ? static_cast<uint64_t>(status.st_ino) : 0;
}

// An earlier preview is written over where it stands only when it is this
// program's own with no other name; anything else at the name is replaced by
// a new file, and what shared or led to the old one keeps its bytes.
TEST(PreviewBmpWriterTest, WritesOverOnlyItsOwnPreviewWithOneName) {
  std::string data;
  for (unsigned i = 0; i < 2 * 12; ++i) data += static_cast<char>(i * 29 + 3);
  const TableEntry entry = {0, 3, 4, 0};
  const std::string expected = ExpectedBmp(data, 3, 4);
  const struct {
    const char* what;
    bool second_name, link, marked, in_place;
  } cases[] = {
      {"its own preview", false, false, true, true},
      {"its own preview with a second name", true, false, true, false},
      {"a link to its own preview", false, true, true, false},
      {"a BMP without the mark", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteBytes(dir / "BMPDATA.BIN", data);
    File pixel_data;
    FileFacts facts;
    ASSERT_TRUE(RealFileSystem().OpenForReading(dir / "BMPDATA.BIN", &pixel_data, &facts).ok());
    std::string old = ExpectedBmp(std::string(24, '\x55'), 3, 4);
    if (!c.marked) old.replace(6, 4, std::string(4, '\0'));
    const std::string held = c.link ? dir / "elsewhere.bmp" : dir / "000.bmp";
    WriteBytes(held, old);
    if (c.link) std::filesystem::create_symlink(held, dir / "000.bmp");
    if (c.second_name) std::filesystem::create_hard_link(held, dir / "other.bmp");
    const uint64_t inode = InodeOf(dir / "000.bmp");
    PreviewBmpWriter writer(RealFileSystem());
    ASSERT_TRUE(writer.Write(pixel_data, entry, dir / "000.bmp").ok());
    EXPECT_EQ(ReadBytes(dir / "000.bmp"), expected);
    EXPECT_EQ(InodeOf(dir / "000.bmp") == inode, c.in_place);
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "000.bmp"));
    if (c.link) {
      EXPECT_EQ(ReadBytes(held), old);
    }
    if (c.second_name) {
      EXPECT_EQ(ReadBytes(dir / "other.bmp"), old);
    }
  }
}
#endif

}  // namespace
}  // namespace rgb565pack
