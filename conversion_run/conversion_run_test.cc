// The conversion run in process, with the faults that a test must make happen:
// a picture whose reads fail after it was opened, and a report that cannot be
// written. The end-to-end tests of the built program are in rgb565pack_test.cc.
#include "conversion_run/conversion_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "bitmap_input/bmp_file_writer.h"
#include "bitmap_input/bmp_pixel_reader.h"
#include "display_data/rgb565.h"
#include "files/working_folder.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::ReadBytes;
using testing::TempDir;
namespace fs = std::filesystem;

Bgr Grey(unsigned, unsigned y) { return {static_cast<uint8_t>(y), static_cast<uint8_t>(y), 200}; }

// A working folder with its two folders, and captured output streams.
struct InProcessRun {
  InProcessRun() {
    fs::create_directories(dir.path() / kPictureFolder);
    fs::create_directories(dir.path() / kDataFolder);
  }
  void AddPicture(unsigned number, uint16_t xsize, uint16_t ysize) const {
    ASSERT_TRUE(WriteBmpFile(PicturePath(dir.path().string(), number), xsize, ysize, Grey));
  }
  int Convert(FileOpener open = OpenForReading, std::FILE* report = nullptr) {
    std::FILE* out = report != nullptr ? report : std::fopen((dir / "out").c_str(), "w+");
    std::FILE* err = std::fopen((dir / "err").c_str(), "w+");
    const int status = RunConversion(dir.path().string(), out, err, open);
    std::fclose(out);
    std::fclose(err);
    this->out = ReadBytes(dir / "out");
    this->err = ReadBytes(dir / "err");
    return status;
  }
  TempDir dir;
  std::string out, err;
};

#if defined(__GLIBC__)
// A picture file whose first 512 KiB read well, the reader's first block, and
// whose every read after them fails, as on a disk going bad.
struct FailingReads {
  std::FILE* real;
  size_t bytes_left = BmpPixelReader::kDefaultBlockBytes;
};

ssize_t ReadOrFail(void* cookie, char* buffer, size_t size) {
  auto* file = static_cast<FailingReads*>(cookie);
  if (file->bytes_left == 0) {
    errno = EIO;
    return -1;
  }
  const size_t got = std::fread(buffer, 1, std::min(size, file->bytes_left), file->real);
  file->bytes_left -= got;
  return static_cast<ssize_t>(got);
}

int Seek(void* cookie, off64_t* position, int whence) {
  auto* file = static_cast<FailingReads*>(cookie);
  if (fseeko(file->real, *position, whence) != 0) return -1;
  *position = ftello(file->real);
  return 0;
}

int Close(void* cookie) {
  auto* file = static_cast<FailingReads*>(cookie);
  const int closed = std::fclose(file->real);
  delete file;
  return closed;
}

// Opens picture 000 so that it fails after its first read; the others as usual.
Status OpenWithFailingReads(const std::string& path, std::FILE** file, uint64_t* length) {
  if (Status opened = OpenForReading(path, file, length); !opened.ok()) return opened;
  if (path.find(PictureName(0)) == std::string::npos) return Status::Ok();
  *file = fopencookie(new FailingReads{*file}, "rb", {ReadOrFail, nullptr, Seek, Close});
  return Status::Ok();
}
#endif

// 600 x 600 takes more than one read: the first gives the header, the next
// ones fail. Its rows still all go out, as zeros where unread, so the table
// and the pixel data stay a pair; the series goes on, the picture is named
// once, and the run fails.
TEST(ConversionRunTest, AReadThatFailsMidwayIsAFailure) {
#if !defined(__GLIBC__)
  GTEST_SKIP() << "needs fopencookie";
#else
  InProcessRun run;
  run.AddPicture(0, 600, 600);
  run.AddPicture(1, 2, 2);
  EXPECT_EQ(run.Convert(OpenWithFailingReads), kExitFailed);
  EXPECT_EQ(run.out, "000.BMP\txsize 600,ysize 600\n001.BMP\txsize 2  ,ysize 2  \n");
  EXPECT_EQ(run.err, "rgb565pack: cannot read " + PicturePath(run.dir.path().string(), 0) +
                         ": Input/output error\n");
  const std::string pixels = ReadBytes(run.dir.path() / kDataFolder / kPixelDataName);
  ASSERT_EQ(pixels.size(), 2u * 600 * 600 + 2 * 4);
  // The rows are read top down, so every block after the first one failed.
  EXPECT_TRUE(pixels.substr(0, 2 * 600 * 600) == std::string(2 * 600 * 600, '\0'));
  const uint16_t next = Rgb565(1, 1, 200);  // picture 001's bottom row, y = 1
  EXPECT_EQ(pixels.substr(pixels.size() - 2),
            std::string({static_cast<char>(next & 0xFF), static_cast<char>(next >> 8)}));
  EXPECT_EQ(ReadBytes(run.dir.path() / kDataFolder / kTableName).size(), 32u);
#endif
}

// The report is the tool's output too: a full disk under it fails the run.
TEST(ConversionRunTest, AReportThatCannotBeWrittenIsAFailure) {
  InProcessRun run;
  run.AddPicture(0, 3, 3);
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(run.Convert(OpenForReading, full), kExitFailed);
  EXPECT_EQ(run.err, "rgb565pack: cannot write standard output: No space left on device\n");
  EXPECT_EQ(ReadBytes(run.dir.path() / kDataFolder / kPixelDataName).size(), 18u);
}

// Nothing is touched when TABLE.BIN cannot be opened, in process as end to end.
TEST(ConversionRunTest, ATableThatCannotBeOpenedLeavesThePixelDataAlone) {
  InProcessRun run;
  run.AddPicture(0, 3, 3);
  fs::create_directory(run.dir.path() / kDataFolder / kTableName);
  testing::WriteBytes(run.dir.path() / kDataFolder / kPixelDataName, "old");
  EXPECT_EQ(run.Convert(), kExitFailed);
  EXPECT_EQ(run.out, "000.BMP\txsize 3  ,ysize 3  \n");
  EXPECT_EQ(run.err,
            "rgb565pack: cannot open " + TablePath(run.dir.path().string()) + ": Is a directory\n");
  EXPECT_EQ(ReadBytes(run.dir.path() / kDataFolder / kPixelDataName), "old");
}

}  // namespace
}  // namespace rgb565pack
