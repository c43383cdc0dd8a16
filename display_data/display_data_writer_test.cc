#include "display_data/display_data_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "display_data/rgb565.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

// Appends byte by byte, so zero bytes stay in the string; one built from a plain literal would end
// at the first zero.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

TEST(DisplayDataWriterTest, WritesEntriesAndPixelsPictureAfterPicture) {
  TempDir dir;
  DisplayDataWriter writer;
  EXPECT_TRUE(writer.Open(dir / "TABLE.BIN", dir / "BMPDATA.BIN").ok());
  const std::vector<uint8_t> white(3 * 256, 0xFF);
  EXPECT_TRUE(writer.AppendTableEntry({0, 16, 16, 0}).ok());
  EXPECT_TRUE(writer.AppendPixels(white.data(), 256).ok());
  // The offset is where the second picture's pixels start: 16 * 16 pixels of 2 bytes before it
  // make 512.
  EXPECT_TRUE(writer.AppendTableEntry({1, 10, 3, 512}).ok());
  const uint8_t red[3] = {0, 0, 255};
  // One pixel per call, 10 * 3 in all: the split into calls must not show in the file.
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(writer.AppendPixels(red, 1).ok());
  EXPECT_TRUE(writer.Commit().ok());

  EXPECT_EQ(ReadBytes(dir / "TABLE.BIN"),
            Bytes({0x00, 0x00, 0x10, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0,
                   0x01, 0x00, 0x0A, 0x00, 0x03, 0x00, 0x00, 0x02, 0x00, 0x00, 0, 0, 0, 0, 0, 0}));
  const std::string pixels = ReadBytes(dir / "BMPDATA.BIN");
  // 512 + 2 * 30 bytes. ASSERT stops the test here on a wrong size, since substr throws when it
  // starts past the end.
  ASSERT_EQ(pixels.size(), 572u);
  EXPECT_EQ(pixels.substr(0, 512), std::string(512, '\xFF'));
  // Pure red is 0xF800, stored low byte first.
  for (size_t i = 512; i < 572; i += 2) EXPECT_EQ(pixels.substr(i, 2), Bytes({0x00, 0xF8}));
}

TEST(DisplayDataWriterTest, WritesLineEndBytesUnchanged) {
  TempDir dir;
  DisplayDataWriter writer;
  EXPECT_TRUE(writer.Open(dir / "TABLE.BIN", dir / "BMPDATA.BIN").ok());
  // The fields are made of line feeds and carriage returns, which a stream in text mode could
  // translate on some platforms, changing the bytes and the length.
  EXPECT_TRUE(writer.AppendTableEntry({0x0A, 0x0D, 0x0A0D, 0x0D0A0D0A}).ok());
  // Red 1, green 40 and blue 10 in their 5, 6 and 5 bits: 1 << 11 | 40 << 5 | 10 = 0x0D0A.
  const uint8_t pixel[3] = {80, 160, 8};  // RGB565 0x0D0A: bytes 0A 0D
  EXPECT_TRUE(writer.AppendPixels(pixel, 1).ok());
  EXPECT_TRUE(writer.Commit().ok());
  EXPECT_EQ(ReadBytes(dir / "TABLE.BIN"),
            Bytes({0x0A, 0x00, 0x0D, 0x00, 0x0D, 0x0A, 0x0A, 0x0D, 0x0A, 0x0D, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ReadBytes(dir / "BMPDATA.BIN"), Bytes({0x0A, 0x0D}));
}

// Pixels arrive in pieces of uneven size, across many fills of the buffer.
TEST(DisplayDataWriterTest, PixelsAcrossManyBufferFillsStayInOrder) {
  TempDir dir;
  DisplayDataWriter writer;
  EXPECT_TRUE(writer.Open(dir / "TABLE.BIN", dir / "BMPDATA.BIN").ok());
  std::vector<uint8_t> bgr;
  std::string expected;
  for (unsigned i = 0; i < 700'000; ++i) {
    const uint8_t b = static_cast<uint8_t>(i), g = static_cast<uint8_t>(i >> 8),
                  r = static_cast<uint8_t>(i * 7);
    bgr.insert(bgr.end(), {b, g, r});
    const uint16_t value = Rgb565(b, g, r);
    expected += static_cast<char>(value & 0xFF);
    expected += static_cast<char>(value >> 8);
  }
  // Pieces grow as 1, 4, 13, 40 and so on, and the last is cut to what remains. The final two,
  // 265720 and 301426 pixels, are each longer than the 256 KiB buffer, which holds 131072, so a
  // single AppendPixels call has to fill it more than once.
  for (size_t done = 0, piece = 1; done < 700'000; piece = piece * 3 + 1) {
    const size_t count = std::min<size_t>(piece, 700'000 - done);
    EXPECT_TRUE(writer.AppendPixels(bgr.data() + 3 * done, count).ok());
    done += count;
  }
  EXPECT_TRUE(writer.Commit().ok());
  // EXPECT_TRUE rather than EXPECT_EQ, so that a failure does not print 1.4 MB of bytes.
  EXPECT_TRUE(ReadBytes(dir / "BMPDATA.BIN") == expected);
}

// Nothing is written through a device, and nothing is created when it is refused.
TEST(DisplayDataWriterTest, RefusesADeviceBeforeCreatingAnything) {
  TempDir dir;
  DisplayDataWriter writer;
  const Status opened = writer.Open(dir / "TABLE.BIN", "/dev/full");
  EXPECT_TRUE(opened.IsNotRegularFile());
  EXPECT_EQ(opened.message(), "/dev/full is a character device, not a regular file");
  // Empty means that not even the lock file was made, though the table's path was acceptable.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Until Commit, the old pair stands; Abandon leaves it so.
TEST(DisplayDataWriterTest, TheOldPairStandsUntilCommit) {
  TempDir dir;
  testing::WriteBytes(dir / "TABLE.BIN", "old table");
  testing::WriteBytes(dir / "BMPDATA.BIN", "old data");
  const uint8_t pixel[3] = {1, 2, 3};
  {
    // The inner block ends the writer's life before the checks; its destructor calls Abandon.
    DisplayDataWriter writer;
    ASSERT_TRUE(writer.Open(dir / "TABLE.BIN", dir / "BMPDATA.BIN").ok());
    EXPECT_TRUE(writer.AppendTableEntry({0, 1, 1, 0}).ok());
    EXPECT_TRUE(writer.AppendPixels(pixel, 1).ok());
  }  // gone without Commit
  EXPECT_EQ(ReadBytes(dir / "TABLE.BIN"), "old table");
  EXPECT_EQ(ReadBytes(dir / "BMPDATA.BIN"), "old data");
  // Nothing else is left but the lock that keeps a second run out.
  EXPECT_EQ(testing::SortedNames(dir.path()),
            (std::vector<std::string>{".rgb565pack.lock", "BMPDATA.BIN", "TABLE.BIN"}));
}

// A text file that holds its text already is left as it is, its time too;
// but what dead runs left beside it goes, as for every file with the tool's
// mark. It is compared only once a killed run's commit of it is finished, so
// that the killed run's text does not stay.
TEST(DisplayDataWriterTest, TextFilesLeftAsTheyAreLoseTheirLeftoversToo) {
  TempDir dir;
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24);
  WriteBytes(dir / "names.txt", "000 a\n");
  WriteBytes(dir / "pictures.h", "header\n");
  fs::last_write_time(dir / "pictures.h", long_ago);
  WriteBytes(dir / ".pictures.h.rgb565pack-dead01", "a dead run's\n");
  WriteBytes(dir / ".names.txt.rgb565pack-killed", "000 b\n");
  CommitRecord killed;
  killed.id = "killed";
  killed.entries = {{"names.txt", ".names.txt.rgb565pack-killed", "", 6, 0}};
  WriteBytes(dir / kCommitRecordName, CommitRecordText(killed));
  DisplayDataWriter writer;
  ASSERT_TRUE(writer
                  .Open(dir / "TABLE.BIN", dir / "BMPDATA.BIN",
                        {{dir / "names.txt", "000 a\n"}, {dir / "pictures.h", "header\n"}})
                  .ok());
  ASSERT_EQ(writer.notes().size(), 1u);
  EXPECT_EQ(writer.notes()[0].find("finished the replace"), 0u) << writer.notes()[0];
  EXPECT_TRUE(writer.Commit().ok());
  EXPECT_EQ(ReadBytes(dir / "names.txt"), "000 a\n");
  EXPECT_EQ(fs::last_write_time(dir / "pictures.h"), long_ago);
  EXPECT_EQ(testing::SortedNames(dir.path()),
            (std::vector<std::string>{".rgb565pack.lock", "BMPDATA.BIN", "TABLE.BIN", "names.txt",
                                      "pictures.h"}));
}

}  // namespace
}  // namespace rgb565pack
