// End-to-end tests: the built rgb565pack runs in temporary working directories
// (under Wine and qemu too: see program_run.h). The faults that need a file
// made to fail on purpose are tested in process, in conversion_run_test.cc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bitmap_input/bmp_layout.h"
#include "display_data/display_data_writer.h"
#include "display_data/rgb565.h"
#include "program/working_folder.h"
#include "testing/bmp_file_writer.h"
#include "testing/program_run.h"
#include "testing/served_layout.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::Lines;
using testing::PixelsAsServedLayout;
using testing::ProgramPath;
using testing::ReadBytes;
using testing::Rgb565Bytes;
using testing::RunResult;
using testing::SplitLines;
using testing::TempDir;
using testing::UnderWindows;
using testing::WriteBytes;
namespace fs = std::filesystem;

Bgr Pattern(unsigned x, unsigned y) {
  return {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(x ^ (y * 3)),
          static_cast<uint8_t>(255 - x - y)};
}

// The BMPDATA.BIN bytes of one picture made with `pixel`.
std::string ExpectedPixelData(unsigned xsize, unsigned ysize, const PixelFunction& pixel) {
  std::string bytes;
  for (unsigned y = 0; y < ysize; ++y) {
    for (unsigned x = 0; x < xsize; ++x) {
      const Bgr c = pixel(x, y);
      // The format, written out: red in bits 15-11, green 10-5, blue 4-0.
      const unsigned value = (c.red >> 3) << 11 | (c.green >> 2) << 5 | c.blue >> 3;
      bytes += static_cast<char>(value & 0xFF);
      bytes += static_cast<char>(value >> 8);
    }
  }
  return bytes;
}

// A TABLE.BIN entry, written out: number, xsize and ysize in 2 bytes each,
// the offset in 4, all low byte first, then six zero bytes.
std::string ExpectedEntry(uint16_t number, uint16_t xsize, uint16_t ysize, uint32_t offset) {
  std::string bytes;
  for (const auto& [value, size] :
       {std::pair<uint32_t, int>{number, 2}, {xsize, 2}, {ysize, 2}, {offset, 4}}) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  }
  return bytes + std::string(6, '\0');
}

// What a folder holds, but the lock that keeps a second run out.
size_t FilesIn(const fs::path& folder) {
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files += entry.path().filename() != ".rgb565pack.lock";
  }
  return files;
}

// A working directory with BMP_FILE and, unless told otherwise, BMP_DATA.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(bool with_data_folder = true) {
    fs::create_directories(dir_.path() / "work" / "BMP_FILE");
    if (with_data_folder) fs::create_directories(dir_.path() / "work" / "BMP_DATA");
  }

  fs::path work() const { return dir_.path() / "work"; }
  fs::path Picture(unsigned number) const { return work() / "BMP_FILE" / PictureName(number); }
  fs::path Table() const { return work() / "BMP_DATA" / "TABLE.BIN"; }
  fs::path PixelData() const { return work() / "BMP_DATA" / "BMPDATA.BIN"; }

  void AddPicture(unsigned number, uint16_t xsize, uint16_t ysize,
                  const PixelFunction& pixel = Pattern) const {
    ASSERT_TRUE(WriteBmpFile(Picture(number).string(), xsize, ysize, pixel));
  }

  RunResult Run(const std::string& arguments = "", const std::string& stdout_target = "",
                const std::string& prefix = "") const {
    return testing::RunProgram("rgb565pack", work(), arguments, dir_.path(), stdout_target, prefix);
  }

 private:
  TempDir dir_;
};

TEST(Rgb565packTest, ConvertsTheSeries) {
  WorkingDirectory dir;
  dir.AddPicture(0, 16, 16);
  dir.AddPicture(1, 10, 3);
  dir.AddPicture(2, 5, 2);
  const RunResult run = dir.Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, Lines("000.BMP\txsize 16 ,ysize 16 \n"
                           "001.BMP\txsize 10 ,ysize 3  \n"
                           "002.BMP\txsize 5  ,ysize 2  \n"));
  EXPECT_EQ(ReadBytes(dir.Table()),
            std::string("\x00\x00\x10\x00\x10\x00\x00\x00\x00\x00\0\0\0\0\0\0", 16) +
                std::string("\x01\x00\x0A\x00\x03\x00\x00\x02\x00\x00\0\0\0\0\0\0", 16) +
                ExpectedEntry(2, 5, 2, 572));
  EXPECT_TRUE(ReadBytes(dir.PixelData()) == ExpectedPixelData(16, 16, Pattern) +
                                                ExpectedPixelData(10, 3, Pattern) +
                                                ExpectedPixelData(5, 2, Pattern));
}

// Bytes that text mode would change (line ends, and Ctrl-Z as end of file on
// Windows) pass through unchanged in both directions.
TEST(Rgb565packTest, KeepsEveryByteValue) {
  WorkingDirectory dir;
  const PixelFunction awkward = [](unsigned x, unsigned) {
    return x % 2 ? Bgr{0x0A, 0x0D, 0x1A} : Bgr{80, 160, 8};  // the second gives 0A 0D
  };
  dir.AddPicture(0, 0x0A, 0x0D, awkward);
  dir.AddPicture(1, 0x0D, 0x0A, awkward);
  const RunResult run = dir.Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, Lines("000.BMP\txsize 10 ,ysize 13 \n001.BMP\txsize 13 ,ysize 10 \n"));
  EXPECT_EQ(ReadBytes(dir.Table()), ExpectedEntry(0, 10, 13, 0) + ExpectedEntry(1, 13, 10, 260));
  EXPECT_TRUE(ReadBytes(dir.PixelData()) ==
              ExpectedPixelData(10, 13, awkward) + ExpectedPixelData(13, 10, awkward));
}

// The top rows of a tall, wide picture lie more than 2 GiB into its file, past
// what a 32-bit file position reaches. The file is sparse: only its header and
// its top and bottom rows hold data.
TEST(Rgb565packTest, ReadsRowsPastTwoGibibytes) {
  constexpr uint16_t kXsize = 65535, kYsize = 11000;
  const auto top = [](unsigned x, unsigned) { return Pattern(x, 1); };
  const auto bottom = [](unsigned x, unsigned) { return Pattern(x, 2); };
  WorkingDirectory dir;
  {
    std::ofstream file(dir.Picture(0), std::ios::binary);
    const auto header = EncodeBmpHeader(kXsize, kYsize);
    file.write(reinterpret_cast<const char*>(header.data()), header.size());
    const auto write_row = [&](const PixelFunction& pixel) {
      std::string row;
      for (unsigned x = 0; x < kXsize; ++x) {
        const Bgr c = pixel(x, 0);
        row += {static_cast<char>(c.blue), static_cast<char>(c.green), static_cast<char>(c.red)};
      }
      file.write(row.data(), row.size());
    };
    write_row(bottom);
    const uint64_t top_row_start = kPixelArrayStart + uint64_t{RowStride(kXsize)} * (kYsize - 1);
    ASSERT_GT(top_row_start, uint64_t{1} << 31);
    file.seekp(static_cast<std::streamoff>(top_row_start));
    write_row(top);
    file.write("\0\0\0", 3);  // the top row's alignment bytes
    ASSERT_TRUE(file.good());
  }
  const RunResult run = dir.Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  const uint64_t row_bytes = 2 * kXsize;
  ASSERT_EQ(fs::file_size(dir.PixelData()), row_bytes * kYsize);
  std::ifstream pixels(dir.PixelData(), std::ios::binary);
  std::string first_row(row_bytes, '\0'), last_row(row_bytes, '\0');
  pixels.read(first_row.data(), row_bytes);
  pixels.seekg(static_cast<std::streamoff>(row_bytes * (kYsize - 1)));
  pixels.read(last_row.data(), row_bytes);
  EXPECT_TRUE(first_row == ExpectedPixelData(kXsize, 1, top)) << "the top row is wrong";
  EXPECT_TRUE(last_row == ExpectedPixelData(kXsize, 1, bottom)) << "the bottom row is wrong";
}

// A number whose file cannot be opened ends the series. A missing file (or a
// link to nowhere) ends it without a word; anything else that is there but
// cannot be read as a picture file is named on standard error, and never read:
// a FIFO would block for ever, a device would give endless noise. The exit
// status stays that of a finished run.
struct Unopenable {
  const char* what;
  std::function<void(const fs::path&)> make;
  const char* message;  // after "rgb565pack: " and the path; nullptr: no line
  bool posix_only;      // a thing Windows has no such name for
};

const Unopenable kUnopenable[] = {
    {"missing", [](const fs::path&) {}, nullptr, false},
    {"a dangling link", [](const fs::path& p) { fs::create_symlink("nowhere.bmp", p); }, nullptr,
     true},
    {"a folder", [](const fs::path& p) { fs::create_directory(p); },
     " is a folder, not a regular file", false},
    {"a FIFO with no writer", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
     " is a FIFO, not a regular file", true},
    {"a link to /dev/urandom", [](const fs::path& p) { fs::create_symlink("/dev/urandom", p); },
     " is a character device, not a regular file", true},
    {"a loop of links",
     [](const fs::path& p) {
       fs::create_symlink(p.filename(), p);  // a link to itself
     },
     ": Too many levels of symbolic links", true},
};

// The stderr lines of a series that ended at `path`: the line about it (none
// for a missing file), then the note on the pictures after it. Under Windows
// the system's words may differ, so only each line's start is compared there.
void ExpectSeriesEndLines(const std::string& err, const std::string& path, const Unopenable& how,
                          const std::string& note) {
  std::vector<std::string> expected;
  if (how.message != nullptr) {
    const bool reason = how.message[0] == ':';
    expected.push_back(std::string("rgb565pack: ") + (reason ? "cannot open " : "") +
                       ProgramPath(path) + how.message);
  } else if (std::string(how.what) == "missing" && path.find("000") != std::string::npos) {
    expected.push_back("rgb565pack: there is no " + ProgramPath(path));
  }
  expected.push_back("rgb565pack: note: " + note);
  const std::vector<std::string> lines = SplitLines(err);
  ASSERT_EQ(lines.size(), expected.size()) << err;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t compared = UnderWindows() ? 12 + ProgramPath(path).size() : std::string::npos;
    EXPECT_EQ(lines[i].substr(0, compared), expected[i].substr(0, compared));
  }
}

// The series ends at 002 (two pictures converted, 003.bmp after it) or at 000
// ("There is no BMP file!!!", both files emptied, 001.bmp after it), whatever
// stands at that number.
TEST(Rgb565packTest, EndsTheSeriesAtTheFirstNumberThatCannotBeOpened) {
  for (const unsigned end : {2u, 0u}) {
    for (const Unopenable& how : kUnopenable) {
      if (how.posix_only && UnderWindows()) continue;
      const std::string path = "./BMP_FILE/00" + std::to_string(end) + ".bmp";
      SCOPED_TRACE(path + " is " + how.what);
      WorkingDirectory dir;
      WriteBytes(dir.Table(), "old table");
      WriteBytes(dir.PixelData(), "old pixels");
      for (unsigned n = 0; n < end; ++n) dir.AddPicture(n, 2 + n, 2 - n);
      dir.AddPicture(end + 1, 4, 4);
      how.make(dir.Picture(end));
      const RunResult run = dir.Run();
      EXPECT_EQ(run.status, 1);
      const std::string after = "00" + std::to_string(end + 1) + ".bmp";
      ExpectSeriesEndLines(run.err, path, how,
                           after + " was not converted: the series ended at 00" +
                               std::to_string(end) +
                               ".bmp, the first number that could not "
                               "be opened");
      if (end == 0) {
        EXPECT_EQ(run.out, Lines("There is no BMP file!!!\n"));
        EXPECT_EQ(ReadBytes(dir.Table()), "");
        EXPECT_EQ(ReadBytes(dir.PixelData()), "");
      } else {
        EXPECT_EQ(run.out, Lines("000.BMP\txsize 2  ,ysize 2  \n001.BMP\txsize 3  ,ysize 1  \n"));
        EXPECT_EQ(ReadBytes(dir.Table()), ExpectedEntry(0, 2, 2, 0) + ExpectedEntry(1, 3, 1, 8));
        EXPECT_EQ(fs::file_size(dir.PixelData()), 14u);
      }
    }
  }
}

// What was not converted is named, and why, while the report, the files and
// the status stay those of the series: 000-002, then a gap, 004.bmp, 005.BMP,
// a doubled extension and a number past 999.
TEST(Rgb565packTest, NamesThePicturesItDidNotConvert) {
  WorkingDirectory dir;
  for (unsigned n : {0u, 1u, 2u, 4u}) dir.AddPicture(n, 2, 2);
  for (const char* name : {"005.BMP", "006.bmp.bmp", "1000.bmp", "notes.txt"}) {
    WriteBytes(dir.work() / "BMP_FILE" / name, "not read");
  }
  const RunResult run = dir.Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(SplitLines(run.out).size(), 3u);
  EXPECT_EQ(fs::file_size(dir.Table()), 48u);
  const std::string case_notes =
      UnderWindows()  // where 005.BMP is 005.bmp
          ? "rgb565pack: note: 004.bmp and 005.BMP were not converted: the series ended at "
            "003.bmp, the first number that could not be opened\n"
          : "rgb565pack: note: 004.bmp was not converted: the series ended at 003.bmp, the "
            "first number that could not be opened\n"
            "rgb565pack: note: 005.BMP was not converted: names are matched exactly: three "
            "digits and a lower-case .bmp, such as 000.bmp\n";
  EXPECT_EQ(run.err,
            Lines(case_notes +
                  "rgb565pack: note: 006.bmp.bmp was not converted: names must be three digits "
                  "and .bmp, such as 000.bmp\n"
                  "rgb565pack: note: 1000.bmp was not converted: the series ends at 999.bmp\n"));
}

// A picture that is there but that this user may not read ends the series like
// the others, and says why. Root reads anything, so the program then runs as
// nobody.
TEST(Rgb565packTest, APictureWithoutReadPermissionEndsTheSeriesAndSaysSo) {
  if (UnderWindows()) GTEST_SKIP() << "Wine runs as the user who owns the files";
  WorkingDirectory dir;
  dir.AddPicture(0, 2, 2);
  dir.AddPicture(1, 3, 1);
  fs::permissions(dir.Picture(1), fs::perms::none);
  fs::permissions(dir.work() / "BMP_DATA", fs::perms::all);
  const RunResult run = dir.Run("", "", testing::WithoutRootRights());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "000.BMP\txsize 2  ,ysize 2  \n");
  EXPECT_EQ(run.err, "rgb565pack: cannot open ./BMP_FILE/001.bmp: Permission denied\n");
  EXPECT_EQ(ReadBytes(dir.Table()), ExpectedEntry(0, 2, 2, 0));
}

// A run killed in its commit leaves its files, and the record of the
// commit, as its user's. The next user who may write the folder finishes
// that commit (as nobody, here): the other user's new files are renamed into
// place, whoever owns them. A record planted beside it that names a file
// outside the folder is not acted on, and --check says that it is there.
TEST(Rgb565packTest, AnotherUsersKilledCommitIsFinishedAndAPlantedRecordIsNot) {
  if (UnderWindows()) GTEST_SKIP() << "owners are POSIX things";
  if (geteuid() != 0) GTEST_SKIP() << "leaving files of another user takes root";
  WorkingDirectory dir;
  dir.AddPicture(0, 2, 2);
  ASSERT_EQ(dir.Run().status, 1);
  const std::string old_table = ReadBytes(dir.Table()), old_data = ReadBytes(dir.PixelData());
  dir.AddPicture(1, 3, 1);
  ASSERT_EQ(dir.Run().status, 1);
  const std::string new_table = ReadBytes(dir.Table()), new_data = ReadBytes(dir.PixelData());
  const fs::path data = dir.work() / "BMP_DATA";
  WriteBytes(data / ".TABLE.BIN.rgb565pack-killed", new_table);
  WriteBytes(data / ".BMPDATA.BIN.rgb565pack-killed", new_data);
  WriteBytes(dir.Table(), old_table);
  WriteBytes(dir.PixelData(), old_data);
  fs::remove(data / ".rgb565pack.lock");
  const auto field = [](const std::string& text) { return text + std::string(1, '\0'); };
  const auto record = [&](const std::string& name, const std::string& fresh, size_t length) {
    return field(name) + field(fresh) + field("") + field(std::to_string(length)) + field("0");
  };
  const std::string header = "rgb565pack commit 2\n" + field("killed") + field("1");
  WriteBytes(data / ".rgb565pack-commit",
             header + record("BMPDATA.BIN", ".BMPDATA.BIN.rgb565pack-killed", new_data.size()) +
                 record("TABLE.BIN", ".TABLE.BIN.rgb565pack-killed", new_table.size()) +
                 field("end"));
  fs::permissions(data, fs::perms::all);  // anyone may write it, not sticky
  const TempDir scratch;
  RunResult check = testing::RunProgram("rgb565unpack", dir.work(), "--check", scratch.path(), "",
                                        testing::WithoutRootRights());
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.err.find("are in the middle of a replace"), std::string::npos) << check.err;
  RunResult run = dir.Run("", "", testing::WithoutRootRights());
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err,
            "rgb565pack: note: finished the replace of the files in ./BMP_DATA that a "
            "killed run had left half done\n");
  EXPECT_EQ(ReadBytes(dir.Table()), new_table);
  EXPECT_EQ(ReadBytes(dir.PixelData()), new_data);
  EXPECT_FALSE(fs::exists(data / ".TABLE.BIN.rgb565pack-killed"));  // renamed, not left
  EXPECT_FALSE(fs::exists(data / ".rgb565pack-commit"));

  // Planted: a record that renames a file of root's outside the folder.
  WriteBytes(dir.work() / "payload", "planted");
  WriteBytes(dir.work() / "thesis.txt", "root's thesis");
  WriteBytes(data / ".rgb565pack-commit",
             header + record("../thesis.txt", "../payload", 7) + field("end"));
  check = testing::RunProgram("rgb565unpack", dir.work(), "--check", scratch.path(), "",
                              testing::WithoutRootRights());
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.err,
            "rgb565unpack: ./BMP_DATA/TABLE.BIN and BMPDATA.BIN may be mixed: "
            "./BMP_DATA/.rgb565pack-commit is a record of a replace that rgb565pack does not "
            "trust: it names ../thesis.txt, which is not a file in its own folder; run rgb565pack "
            "again, which writes both files anew and replaces the record, or check the pair and "
            "remove the record\n");
  run = dir.Run("", "", testing::WithoutRootRights());
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("does not trust: it names ../thesis.txt"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(dir.work() / "thesis.txt"), "root's thesis");
  EXPECT_EQ(ReadBytes(dir.work() / "payload"), "planted");
  EXPECT_FALSE(fs::exists(data / ".rgb565pack-commit"));
  EXPECT_EQ(testing::RunProgram("rgb565unpack", dir.work(), "--check", scratch.path()).status, 0);
}

// Pictures outside the served layout are converted as before, with the same
// report, files and exit status, and each gets one warning line that names it.
TEST(Rgb565packTest, WarnsAboutEachPictureOutsideTheServedLayout) {
  const auto header = EncodeBmpHeader(6, 4);
  const std::string plain =
      std::string(header.begin(), header.end()) + std::string(4 * RowStride(6), '\x5A');
  const auto with = [&](size_t at, const std::string& bytes) {
    std::string file = plain;
    file.replace(at, bytes.size(), bytes);
    return file;
  };
  const struct {
    std::string file;
    const char* differences;  // nullptr: no warning
  } series[] = {
      {plain, nullptr},
      {with(14, std::string("\x7C\0\0\0", 4)) + std::string(84, '\x11'),
       "a 124-byte information header"},
      {with(0, "\x89PNG\r\n\x1A\n"), "no BMP signature (it starts with 89 50 4E 47, not 42 4D)"},
      {plain + "bytes after the pixels", nullptr},
      {with(28, std::string("\x20\0", 2)), "32 bits per pixel"},
      {plain.substr(0, 60),
       "only 60 of the 134 bytes that its size needs (the missing pixels "
       "come out black)"},
      {plain, nullptr},
  };
  WorkingDirectory dir;
  std::string expected_warnings, expected_pixels;
  for (unsigned n = 0; n < std::size(series); ++n) {
    WriteBytes(dir.Picture(n), series[n].file);
    expected_pixels += Rgb565Bytes(PixelsAsServedLayout(series[n].file));
    if (series[n].differences == nullptr) continue;
    expected_warnings +=
        "rgb565pack: warning: " + ProgramPath("./BMP_FILE/00" + std::to_string(n) + ".bmp") +
        " has " + series[n].differences + "; " + kLayoutAdvice + "\n";
  }
  const RunResult run = dir.Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Lines(expected_warnings));
  std::string expected_out;
  for (unsigned n = 0; n < std::size(series); ++n) {
    expected_out += "00" + std::to_string(n) + ".BMP\txsize 6  ,ysize 4  \n";
  }
  EXPECT_EQ(run.out, Lines(expected_out));
  EXPECT_TRUE(ReadBytes(dir.PixelData()) == expected_pixels);
  EXPECT_EQ(fs::file_size(dir.Table()), 16u * std::size(series));
}

TEST(Rgb565packTest, ASecondRunReplacesTheFiles) {
  WorkingDirectory dir;
  dir.AddPicture(0, 3, 3);
  dir.AddPicture(1, 4, 4);
  EXPECT_EQ(dir.Run().status, 1);
  fs::remove(dir.Picture(1));
  EXPECT_EQ(dir.Run().status, 1);
  EXPECT_EQ(ReadBytes(dir.Table()), ExpectedEntry(0, 3, 3, 0));
  EXPECT_EQ(ReadBytes(dir.PixelData()), ExpectedPixelData(3, 3, Pattern));
}

// Arguments name pictures to pack: one that is not there, or an option that
// is not one, is a fault that leaves the pair as it was and writes nothing.
// So is a JPEG whose scan stops early: half its scan data dropped and EOI
// kept, or a header that claims 65500 x 65500 over a 13 x 9 scan, which fails
// at its first missing row, before the rows of the whole picture are written.
// Among good pictures, every bad one is named in one run, in its turn,
// whether its header gives it away or only its decoding: a PNG cut short, a
// text file named .png, a PNG whose IDAT fails its CRC and that JPEG.
TEST(Rgb565packTest, AMistakenArgumentChangesNothing) {
  WorkingDirectory dir;
  dir.AddPicture(0, 3, 2);
  dir.Run();
  std::string jpeg = ReadBytes(RGB565PACK_SOURCE_DIR "/picture_input/fixtures/jpeg_444.jpg");
  const size_t sos = jpeg.find("\xFF\xDA"), end = jpeg.rfind("\xFF\xD9");
  const size_t scan = sos + 2 + static_cast<uint8_t>(jpeg[sos + 3]);  // a short SOS
  WriteBytes(dir.work() / "cut.jpg", jpeg.substr(0, scan + (end - scan) / 2) + "\xFF\xD9");
  jpeg.replace(jpeg.find("\xFF\xC0") + 5, 4, "\xFF\xDC\xFF\xDC");
  WriteBytes(dir.work() / "claims.jpg", jpeg);
  ASSERT_TRUE(WriteBmpFile((dir.work() / "a.bmp").string(), 5, 4, Pattern));
  std::string png = ReadBytes(RGB565PACK_SOURCE_DIR "/picture_input/fixtures/png_rgba8.png");
  fs::copy_file(RGB565PACK_SOURCE_DIR "/picture_input/fixtures/png_rgb8.png", dir.work() / "f.png");
  const std::string cut_png = png.substr(0, png.size() * 2 / 3);
  WriteBytes(dir.work() / "b-cut.png", cut_png);
  WriteBytes(dir.work() / "c-text.png", "just some text\n");
  const size_t idat = png.find("IDAT");
  const size_t length =
      static_cast<uint8_t>(png[idat - 2]) << 8 | static_cast<uint8_t>(png[idat - 1]);
  png[idat + 4 + length] ^= 0x55;  // its CRC
  WriteBytes(dir.work() / "d-crc.png", png);
  fs::copy_file(dir.work() / "cut.jpg", dir.work() / "e-cut.jpg");
  const std::string table = ReadBytes(dir.Table());
  const std::string pixels = ReadBytes(dir.PixelData());
  const struct {
    const char* arguments;
    std::string err;
    bool needs_libraries = false;  // stb_image's words are its own, and it cannot tell a
                                   // JPEG scan cut and closed with EOI
  } cases[] = {
      {"-o elsewhere 999",
       "rgb565pack: cannot open 999: No such file or directory\nrgb565pack: nothing was "
       "written\n"},
      {"--bogus", "rgb565pack: unknown option --bogus (rgb565pack --help shows the options)\n"},
      {"cut.jpg",
       "rgb565pack: cut.jpg is cut short: its JPEG data stops in the middle of a scan\n"
       "rgb565pack: the files in ./BMP_DATA were left as they were\n",
       true},
      {"claims.jpg",
       "rgb565pack: warning: BMPDATA.BIN ends past byte 4294967295 (4 GiB - 1) from claims.jpg "
       "on: 32-bit readers, rgb565pack_reader among them, cannot read this pair\n"
       "rgb565pack: claims.jpg is cut short: its JPEG data stops in the middle of a scan\n"
       "rgb565pack: the files in ./BMP_DATA were left as they were\n",
       true},
      {"f.png e-cut.jpg d-crc.png c-text.png b-cut.png a.bmp",
       "rgb565pack: b-cut.png is cut short: its PNG data ends at byte " +
           std::to_string(cut_png.size()) +
           "\n"
           "rgb565pack: c-text.png is not a picture: it starts with 6A 75 73 74 20 73 6F 6D "
           "(\"just som\")\n"
           "rgb565pack: d-crc.png is not a valid PNG: IDAT: CRC error (libpng)\n"
           "rgb565pack: e-cut.jpg is cut short: its JPEG data stops in the middle of a scan\n"
           "rgb565pack: nothing was written\n",
       true},
  };
  // The program under test says what reads its PNGs and JPEGs: another leg's may be stb_image.
  const std::string version = dir.Run("--version").out;
  const bool libraries =
      version.find("libjpeg") != std::string::npos && version.find("libpng") != std::string::npos;
  for (const auto& c : cases) {
    if (c.needs_libraries && !libraries) continue;
    SCOPED_TRACE(c.arguments);
    const RunResult run = dir.Run(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, Lines(c.err));
    EXPECT_EQ(ReadBytes(dir.Table()), table);
    EXPECT_EQ(ReadBytes(dir.PixelData()), pixels);
    EXPECT_FALSE(fs::exists(dir.work() / "elsewhere"));
  }
}

// --help and --version print and touch no file, wherever they stand.
TEST(Rgb565packTest, HelpAndVersionTouchNothing) {
  WorkingDirectory dir;
  dir.AddPicture(0, 3, 2);
  WriteBytes(dir.Table(), "old table");
  WriteBytes(dir.PixelData(), "old pixels");
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const RunResult help = dir.Run(option);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.substr(0, 17), "usage: rgb565pack");
    EXPECT_NE(help.out.find("Exit status: 1"), std::string::npos);
    EXPECT_NE(help.out.find("/usr/share/doc/rgb565pack/README.md"), std::string::npos);
    EXPECT_EQ(help.err, "");
  }
  const RunResult version = dir.Run("-x --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(SplitLines(version.out).front(), "rgb565pack " RGB565PACK_VERSION);
  EXPECT_EQ(ReadBytes(dir.Table()), "old table");
  EXPECT_EQ(ReadBytes(dir.PixelData()), "old pixels");
  EXPECT_EQ(dir.Run("--help", "/dev/full").status, 2);
}

TEST(Rgb565packTest, ReportsWideSizesWhole) {
  WorkingDirectory dir;
  dir.AddPicture(0, 1000, 1);
  dir.AddPicture(1, 7, 12345);
  const RunResult run = dir.Run();
  EXPECT_EQ(run.out, Lines("000.BMP\txsize 1000,ysize 1  \n001.BMP\txsize 7  ,ysize 12345\n"));
  EXPECT_EQ(fs::file_size(dir.PixelData()), 2u * (1000 + 7 * 12345));
}

// 000 to 999 are converted; 1000.bmp is past the series and never read.
TEST(Rgb565packTest, ConvertsAtMostAThousandPictures) {
  WorkingDirectory dir;
  std::string expected_out, expected_table;
  uint32_t offset = 0;
  for (unsigned n = 0; n < 1000; ++n) {
    const uint16_t xsize = static_cast<uint16_t>(1 + n % 3);
    dir.AddPicture(n, xsize, 1);
    char line[64];
    std::snprintf(line, sizeof line, "%03u.BMP\txsize %u  ,ysize 1  \n", n, unsigned{xsize});
    expected_out += line;
    expected_table += ExpectedEntry(static_cast<uint16_t>(n), xsize, 1, offset);
    offset += 2 * xsize;
  }
  dir.AddPicture(1000, 1, 1);
  const RunResult run = dir.Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            Lines("rgb565pack: note: 1000.bmp was not converted: the series ends at 999.bmp\n"));
  EXPECT_TRUE(run.out == Lines(expected_out));
  EXPECT_TRUE(ReadBytes(dir.Table()) == expected_table);
  EXPECT_EQ(fs::file_size(dir.PixelData()), offset);
}

// The line a failed output file gets. The reason is the system's own words; the
// Windows runtime words some of them differently, so there only its presence is
// checked.
void ExpectFailure(const std::string& line, const std::string& verb, const std::string& path,
                   const std::string& reason) {
  const std::string start = "rgb565pack: cannot " + verb + " " +
                            (path == "standard output" ? path : ProgramPath(path)) + ": ";
  if (UnderWindows()) {
    EXPECT_EQ(line.substr(0, start.size()), start);
    EXPECT_GT(line.size(), start.size());
  } else {
    EXPECT_EQ(line, start + reason);
  }
}

// Without a usable BMP_DATA folder nothing can be written: the report is the
// same as with one, both files are named on standard error, and no folder is
// made.
TEST(Rgb565packTest, WithoutTheDataFolderReportsTheSameAndFails) {
  WorkingDirectory with_folder;
  with_folder.AddPicture(0, 4, 4);
  with_folder.AddPicture(1, 2, 3);
  const RunResult good = with_folder.Run();
  for (const bool folder_is_a_file : {false, true}) {
    SCOPED_TRACE(folder_is_a_file ? "BMP_DATA is a file" : "BMP_DATA is missing");
    WorkingDirectory dir(false);
    dir.AddPicture(0, 4, 4);
    dir.AddPicture(1, 2, 3);
    if (folder_is_a_file) WriteBytes(dir.work() / "BMP_DATA", "not a folder");
    const RunResult run = dir.Run();
    EXPECT_EQ(run.out, good.out);
    EXPECT_EQ(run.status, 2);
    const std::vector<std::string> lines = SplitLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    const char* reason = folder_is_a_file
                             ? "Not a directory"
                             : "No such file or directory; create the folder first: mkdir BMP_DATA";
    ExpectFailure(lines[0], "open", "./BMP_DATA/TABLE.BIN", reason);
    if (!folder_is_a_file) {
      EXPECT_NE(lines[0].find("; create the folder first: mkdir BMP_DATA"), std::string::npos);
    }
    EXPECT_EQ(fs::is_directory(dir.work() / "BMP_DATA"), false);
  }
}

// An output that is not a regular file, or two names for one file, is refused
// before anything is written; nothing hangs on a FIFO, and neither file
// changes. The series is still walked and reported.
TEST(Rgb565packTest, OutputsThatAreNotTwoRegularFilesChangeNothing) {
  const struct {
    const char* what;
    bool table_is_it;
    const char* kind;  // folder, fifo, or a link's target
    std::string message;
  } cases[] = {
      {"TABLE.BIN is a folder", true, "folder", " is a folder, not a regular file"},
      {"BMPDATA.BIN is a folder", false, "folder", " is a folder, not a regular file"},
      {"BMPDATA.BIN is a FIFO", false, "fifo", " is a FIFO, not a regular file"},
      {"TABLE.BIN is a FIFO", true, "fifo", " is a FIFO, not a regular file"},
      {"BMPDATA.BIN leads to a device", false, "/dev/full",
       "/dev/full is a character device, not a regular file"},
      {"TABLE.BIN is a link to BMPDATA.BIN", true, "BMPDATA.BIN",
       "./BMP_DATA/TABLE.BIN and ./BMP_DATA/BMPDATA.BIN are the same file: each must be a file "
       "of its own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string kind = c.kind;
    if (UnderWindows() && kind != "folder") continue;  // FIFOs and links are POSIX things
    WorkingDirectory dir;
    dir.AddPicture(0, 4, 4);
    const fs::path odd = c.table_is_it ? dir.Table() : dir.PixelData();
    const fs::path other = c.table_is_it ? dir.PixelData() : dir.Table();
    const std::string old_bytes = "the old run's bytes, which must stay";
    WriteBytes(other, old_bytes);
    if (kind == "folder") {
      fs::create_directory(odd);
    } else if (kind == "fifo") {
      ASSERT_EQ(mkfifo(odd.c_str(), 0644), 0);
    } else {
      fs::create_symlink(kind, odd);
    }
    const RunResult run = dir.Run();
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, Lines("000.BMP\txsize 4  ,ysize 4  \n"));
    const std::string named =
        c.message[0] == ' '
            ? ProgramPath(c.table_is_it ? "./BMP_DATA/TABLE.BIN" : "./BMP_DATA/BMPDATA.BIN") +
                  c.message
            : c.message;
    EXPECT_EQ(run.err, Lines("rgb565pack: " + named + "\n"));
    EXPECT_EQ(ReadBytes(other), old_bytes);
    EXPECT_EQ(FilesIn(dir.work() / "BMP_DATA"), 2u);
  }
}

// A report that cannot be written is a failure, not a finished run.
TEST(Rgb565packTest, AFullStandardOutputIsAFailure) {
  WorkingDirectory dir;
  dir.AddPicture(0, 4, 4);
  const RunResult run = dir.Run("", "/dev/full");
  EXPECT_EQ(run.status, 2);
  ExpectFailure(run.err.substr(0, run.err.find_first_of("\r\n")), "write", "standard output",
                "No space left on device");
  EXPECT_EQ(ReadBytes(dir.PixelData()), ExpectedPixelData(4, 4, Pattern));
}

// The disk fills up after some pictures: a small tmpfs holds BMP_DATA. The
// last good pair stays, and no new file is left beside it. Mounting needs root
// and a system that allows it; elsewhere the test is skipped.
TEST(Rgb565packTest, ADiskThatFillsUpMidwayLeavesTheLastGoodPair) {
  WorkingDirectory dir;
  const std::string folder = (dir.work() / "BMP_DATA").string();
  const testing::SmallDisk disk(folder, "128k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  dir.AddPicture(0, 20, 20);
  ASSERT_EQ(dir.Run().status, 1);
  const std::string table = ReadBytes(dir.Table()), pixels = ReadBytes(dir.PixelData());
  std::string expected_out;
  for (unsigned n = 0; n < 5; ++n) {
    dir.AddPicture(n, 200, 200);  // 80,000 bytes of pixel data each
    char line[64];
    std::snprintf(line, sizeof line, "%03u.BMP\txsize 200,ysize 200\n", n);
    expected_out += line;
  }
  const RunResult run = dir.Run();
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, Lines(expected_out));
  const std::vector<std::string> lines = SplitLines(run.err);
  ASSERT_EQ(lines.size(), 2u) << run.err;
  // The way out: room for the new pair beside the old one, or the old one gone.
  ExpectFailure(lines[0], "write", "./BMP_DATA/BMPDATA.BIN",
                "No space left on device; the new files are written beside the old ones, which "
                "they replace only at the end; the old pair takes 816 bytes: make room in "
                "./BMP_DATA for the new files beside the old, or remove the old ones first");
  EXPECT_EQ(lines[1], "rgb565pack: " + ProgramPath("./BMP_DATA/TABLE.BIN") +
                          " and BMPDATA.BIN were left as they were");
  EXPECT_EQ(ReadBytes(dir.Table()), table);
  EXPECT_EQ(ReadBytes(dir.PixelData()), pixels);
}

// Starts rgb565pack in `work` with standard output on `out` and standard error
// on `err` (descriptors; -1 leaves it closed), and waits for it unless told
// not to. Native programs only: Wine and qemu-user hold descriptors and
// signals of their own.
pid_t StartPack(const fs::path& work, int out, int err) {
  return testing::StartProgram("rgb565pack", work, {}, out, err);
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Started without standard output, error or both (as cron starts programs),
// rgb565pack writes its report and messages nowhere rather than into the pair.
TEST(Rgb565packTest, ClosedStandardStreamsNeverReachThePair) {
  if (testing::UnderAnotherBuild()) GTEST_SKIP() << "native programs only";
  WorkingDirectory dir;
  dir.AddPicture(0, 30, 20);
  dir.AddPicture(2, 3, 3);  // a gap: a note goes to standard error
  ASSERT_EQ(dir.Run().status, 1);
  const std::string table = ReadBytes(dir.Table()), pixels = ReadBytes(dir.PixelData());
  for (const auto& [out_open, err_open] : {std::pair{true, false}, {false, true}, {false, false}}) {
    SCOPED_TRACE(std::string(out_open ? "" : "stdout closed ") + (err_open ? "" : "stderr closed"));
    const TempDir scratch;
    const int sink = open("/dev/null", O_WRONLY);
    const int err = open((scratch / "err").c_str(), O_WRONLY | O_CREAT, 0644);
    const int status = Wait(StartPack(dir.work(), out_open ? sink : -1, err_open ? err : -1));
    close(sink);
    close(err);
    // A report that nobody can read is lost: a fault, as a broken pipe is; the
    // pair, which is right, is replaced.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (out_open ? 1 : 2)) << status;
    if (!out_open && err_open) {
      EXPECT_NE(ReadBytes(scratch / "err")
                    .find("rgb565pack: cannot write standard output: it was closed when rgb565pack "
                          "started, so the report was lost\n"),
                std::string::npos);
    }
    EXPECT_TRUE(ReadBytes(dir.Table()) == table);
    EXPECT_TRUE(ReadBytes(dir.PixelData()) == pixels);
  }
}

// A report into a pipe that nobody reads (`rgb565pack | head -1`): no death by
// SIGPIPE. The report's failure is status 2, and the pair, which is right, is
// replaced.
TEST(Rgb565packTest, ABrokenPipeIsAFaultNotADeath) {
  if (testing::UnderAnotherBuild()) GTEST_SKIP() << "native programs only";
  WorkingDirectory dir;
  for (unsigned n = 0; n < 300; ++n) dir.AddPicture(n, 1, 1);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  close(report[0]);
  const TempDir scratch;
  const int err = open((scratch / "err").c_str(), O_WRONLY | O_CREAT, 0644);
  const int status = Wait(StartPack(dir.work(), report[1], err));
  close(report[1]);
  close(err);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_EQ(ReadBytes(scratch / "err"), "rgb565pack: cannot write standard output: Broken pipe\n");
  EXPECT_EQ(fs::file_size(dir.Table()), 16u * 300);
}

// Ctrl-C or SIGTERM in the middle of a run: the run ends by the signal, as the
// shell expects, and the old pair is as it was, with nothing left beside it.
// The run is held midway by a report pipe that is full and not read.
TEST(Rgb565packTest, AnInterruptLeavesTheOldPair) {
  if (testing::UnderAnotherBuild()) GTEST_SKIP() << "native programs only";
  for (const auto& [signal, name] : {std::pair{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}}) {
    SCOPED_TRACE(name);
    WorkingDirectory dir;
    dir.AddPicture(0, 30, 20);
    ASSERT_EQ(dir.Run().status, 1);
    const std::string table = ReadBytes(dir.Table()), pixels = ReadBytes(dir.PixelData());
    for (unsigned n = 0; n < 600; ++n) dir.AddPicture(n, 2, 2);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
#if defined(F_SETPIPE_SZ)
    fcntl(report[1], F_SETPIPE_SZ, 4096);  // 600 report lines do not fit
#endif
    const TempDir scratch;
    const int err = open((scratch / "err").c_str(), O_WRONLY | O_CREAT, 0644);
    const pid_t pid = StartPack(dir.work(), report[1], err);
    close(report[1]);
    close(err);
    // Wait until the run is held: its new files exist and the pipe is full.
    for (int tries = 0; tries < 500; ++tries) {
      if (FilesIn(dir.work() / "BMP_DATA") == 4) break;
      usleep(10000);
    }
    usleep(100000);
    kill(pid, signal);
    close(report[0]);
    const int status = Wait(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(ReadBytes(scratch / "err"), std::string("rgb565pack: interrupted by ") + name +
                                              "\nrgb565pack: ./BMP_DATA/TABLE.BIN and "
                                              "BMPDATA.BIN were left as they were\n");
    EXPECT_TRUE(ReadBytes(dir.Table()) == table);
    EXPECT_TRUE(ReadBytes(dir.PixelData()) == pixels);
    EXPECT_EQ(FilesIn(dir.work() / "BMP_DATA"), 2u);
  }
}

// The case, as users: in a folder that others may write, a link
// planted by another user is not followed, and nothing is written; the
// runner's own links and the folder owner's are. The runner is nobody, the
// folder's owner and the planter are two more users; so root runs it alone.
// rgb565unpack's BMP_PREVIEW is held to the same rule.
TEST(Rgb565packTest, FollowsNoLinkThatAnotherUserPlanted) {
  if (UnderWindows() || geteuid() != 0) GTEST_SKIP() << "needs root, to be three users";
  constexpr uid_t kRunner = 65534, kFolderOwner = 61001, kPlanter = 61002;
  const struct {
    const char* program;
    const char* arguments;  // series mode, or picture mode into -o out
    const char* link;       // in a shared folder, as messages name it
    uid_t link_owner;
    bool followed;
  } cases[] = {
      {"rgb565pack", "", "./BMP_DATA/TABLE.BIN", kPlanter, false},
      {"rgb565pack", "", "./BMP_DATA/TABLE.BIN", kRunner, true},
      {"rgb565pack", "", "./BMP_DATA/TABLE.BIN", kFolderOwner, true},
      {"rgb565pack", "-o out BMP_FILE/000.bmp", "out/pictures.h", kPlanter, false},
      {"rgb565unpack", "", "./BMP_PREVIEW", kPlanter, false},
      {"rgb565unpack", "", "./BMP_PREVIEW", kRunner, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.arguments + " " + c.link);
    const bool unpack = std::string(c.program) == "rgb565unpack";
    WorkingDirectory dir;
    dir.AddPicture(0, 2, 2);
    if (unpack) {
      ASSERT_EQ(dir.Run().status, 1);  // the pair to check
    }
    fs::create_directories(dir.work() / "out");
    const fs::path home = dir.work() / "home", thesis = home / "thesis.txt";
    fs::create_directories(home);
    WriteBytes(thesis, "chapter one");
    ASSERT_EQ(chown(thesis.c_str(), kRunner, kRunner), 0);
    ASSERT_EQ(chown(home.c_str(), kRunner, kRunner), 0);
    for (const char* shared : {"", "BMP_DATA", "out"}) {
      ASSERT_EQ(chown((dir.work() / shared).c_str(), kFolderOwner, kFolderOwner), 0);
      ASSERT_EQ(chmod((dir.work() / shared).c_str(), 02777), 0);
    }
    fs::create_symlink(unpack ? home : thesis, dir.work() / c.link);
    ASSERT_EQ(lchown((dir.work() / c.link).c_str(), c.link_owner, c.link_owner), 0);
    const RunResult run =
        testing::RunProgram(c.program, dir.work(), c.arguments, dir.work().parent_path(), "",
                            testing::WithoutRootRights());
    if (c.followed) {
      EXPECT_EQ(run.status, unpack ? 0 : 1) << run.err;
      EXPECT_TRUE(unpack ? fs::exists(home / "index.html")
                         : ReadBytes(thesis) == ExpectedEntry(0, 2, 2, 0));
      EXPECT_TRUE(fs::is_symlink(dir.work() / c.link));
      continue;
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string(c.program) + ": " + c.link +
                           " is a link owned by another user, in a folder that others may "
                           "write: it is not followed, as links there are only when they are "
                           "yours or the folder owner's; remove the link, or make it yourself\n");
    EXPECT_EQ(ReadBytes(thesis), "chapter one");
    EXPECT_EQ(testing::SortedNames(home), std::vector<std::string>{"thesis.txt"});
    if (!unpack) {
      EXPECT_EQ(FilesIn(fs::path(dir.work() / c.link).parent_path()), 1u);  // the link alone
    }
  }
}

// The lock that keeps a second run out of BMP_DATA, as people who share a
// folder meet it. What is not a regular file at its name is named, and
// nothing is written. Another user's lock, even one that only its owner may
// write, keeps no one out who may write the folder. A run that waits for
// another, whoever holds the lock (here a reader: this test), says so, names
// the holder after a few seconds, and ends by a signal at once, in both
// modes, leaving the old pair.
TEST(Rgb565packTest, TheLockAsPeopleWhoShareAFolderMeetIt) {
  enum class Lock { kFolder, kFifo, kLink, kAnotherUsers, kHeld };
  const struct {
    const char* what;
    Lock lock;
    int signal;               // sent while it waits (kHeld)
    bool picture_mode;        // rgb565pack -o BMP_DATA BMP_FILE/000.bmp
    bool until_holder_named;  // the signal comes after the holder is named
    std::string err;          // "{lock}" is the lock's path, as the program names it
  } cases[] = {
      {"a folder", Lock::kFolder, 0, false, false,
       "rgb565pack: {lock} is a folder, not rgb565pack's lock file: remove it, and the next run "
       "makes its own\n"},
      {"a FIFO", Lock::kFifo, 0, false, false,
       "rgb565pack: {lock} is a FIFO, not rgb565pack's lock file: remove it, and the next run "
       "makes its own\n"},
      {"a link, never followed", Lock::kLink, 0, false, false,
       "rgb565pack: {lock} is a symbolic link, not rgb565pack's lock file: remove it, and the "
       "next run makes its own\n"},
      {"another user's 0644 lock in a setgid 2775 folder", Lock::kAnotherUsers, 0, false, false,
       ""},
      {"held by a reader, then Ctrl-C", Lock::kHeld, SIGINT, false, true,
       "rgb565pack: waiting for another rgb565pack writing ./BMP_DATA\n"
       "rgb565pack: still waiting: {holder} holds {lock}; end that program, or press Ctrl-C to "
       "stop waiting\n"
       "rgb565pack: interrupted by SIGINT\n"
       "rgb565pack: ./BMP_DATA/TABLE.BIN and BMPDATA.BIN were left as they were\n"},
      {"held, then SIGTERM", Lock::kHeld, SIGTERM, false, false,
       "rgb565pack: waiting for another rgb565pack writing ./BMP_DATA\n"
       "rgb565pack: interrupted by SIGTERM\n"
       "rgb565pack: ./BMP_DATA/TABLE.BIN and BMPDATA.BIN were left as they were\n"},
      {"held, then SIGHUP, in picture mode", Lock::kHeld, SIGHUP, true, false,
       "rgb565pack: waiting for another rgb565pack writing BMP_DATA\n"
       "rgb565pack: interrupted by SIGHUP\n"
       "rgb565pack: the files in BMP_DATA were left as they were\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.lock != Lock::kFolder && UnderWindows()) continue;              // POSIX things
    if (c.lock == Lock::kHeld && testing::UnderAnotherBuild()) continue;  // native signals only
    if (c.lock == Lock::kAnotherUsers && (geteuid() != 0 || UnderWindows())) {
      std::printf("skipped %s: it needs root, to run as two other users\n", c.what);
      continue;
    }
    WorkingDirectory dir;
    dir.AddPicture(0, 4, 4);
    ASSERT_EQ(dir.Run().status, 1);
    const std::string table = ReadBytes(dir.Table()), pixels = ReadBytes(dir.PixelData());
    const fs::path data = dir.work() / "BMP_DATA";
    const fs::path lock = data / ".rgb565pack.lock";
    std::string expected = c.err;
    const auto fill = [&](const std::string& name, const std::string& value) {
      if (const size_t at = expected.find(name); at != std::string::npos) {
        expected.replace(at, name.size(), value);
      }
    };
    fill("{lock}",
         ProgramPath(c.picture_mode ? "BMP_DATA/.rgb565pack.lock" : "./BMP_DATA/.rgb565pack.lock"));
    if (c.lock == Lock::kFolder || c.lock == Lock::kFifo || c.lock == Lock::kLink) {
      fs::remove(lock);
      if (c.lock == Lock::kFolder) fs::create_directory(lock);
      if (c.lock == Lock::kFifo) {
        ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0);
      }
      if (c.lock == Lock::kLink) {
        WriteBytes(dir.work() / "elsewhere", "not the tool's");
        fs::create_symlink("../elsewhere", lock);
      }
      dir.AddPicture(1, 2, 2);
      const RunResult run = dir.Run();
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, Lines(expected));
      EXPECT_EQ(ReadBytes(dir.Table()), table);
      EXPECT_EQ(ReadBytes(dir.PixelData()), pixels);
      EXPECT_EQ(FilesIn(data), 2u);                       // nothing new beside the pair
      EXPECT_TRUE(fs::exists(fs::symlink_status(lock)));  // what stood there stays
      if (c.lock == Lock::kLink) {
        EXPECT_EQ(ReadBytes(dir.work() / "elsewhere"), "not the tool's");
      }
    } else if (c.lock == Lock::kAnotherUsers) {
      // Users 40001 and 40002 of group 40000, which owns the setgid folder;
      // the first's run makes the lock, which its owner then keeps to itself
      // but for reading, as a lock made under a umask of 022 was.
      fs::remove(lock);
      ASSERT_EQ(chown(data.c_str(), 0, 40000), 0);
      ASSERT_EQ(chmod(data.c_str(), 02775), 0);
      const auto as = [](int user) {
        return "umask 022 && setpriv --reuid=" + std::to_string(user) +
               " --regid=40000 --clear-groups";
      };
      dir.AddPicture(1, 2, 2);
      RunResult run = dir.Run("", "", as(40001));
      EXPECT_EQ(run.status, 1) << run.err;
      struct stat made = {};
      ASSERT_EQ(stat(lock.c_str(), &made), 0);
      EXPECT_EQ(made.st_uid, 40001u);
      EXPECT_EQ(made.st_gid, 40000u);
      EXPECT_EQ(made.st_mode & 0777, 0664u) << "writable by the folder's group";
      ASSERT_EQ(chmod(lock.c_str(), 0644), 0);
      dir.AddPicture(2, 3, 3);
      run = dir.Run("", "", as(40002));
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "");
      struct stat table_facts = {};
      ASSERT_EQ(stat(dir.Table().c_str(), &table_facts), 0);
      EXPECT_EQ(table_facts.st_uid, 40002u);
      EXPECT_EQ(fs::file_size(dir.Table()), 3u * 16);
    } else {
      // This test holds the lock as a reader would (flock -s), through a
      // descriptor that the program does not inherit.
      const int held = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(held, 0);
      ASSERT_EQ(flock(held, LOCK_SH), 0);
      std::string holder = ReadBytes("/proc/self/comm");
      if (!holder.empty()) holder.pop_back();  // its line end
      const passwd* user = getpwuid(geteuid());
      fill("{holder}", holder + " (process " + std::to_string(getpid()) + ", user " +
                           (user != nullptr ? user->pw_name : std::to_string(geteuid())) + ")");
      dir.AddPicture(1, 2, 2);
      const TempDir scratch;
      const int err = open((scratch / "err").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      const int out = open((scratch / "out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      const std::vector<std::string> arguments =
          c.picture_mode
              ? std::vector<std::string>{"-o", "BMP_DATA", "BMP_FILE/000.bmp", "BMP_FILE/001.bmp"}
              : std::vector<std::string>{};
      const pid_t pid = testing::StartProgram("rgb565pack", dir.work(), arguments, out, err);
      close(err);
      close(out);
      EXPECT_TRUE(testing::WaitForText(scratch / "err",
                                       c.until_holder_named ? "still waiting" : "waiting for", 20));
      kill(pid, c.signal);
      const int status = testing::WaitAtMost(pid, 10);
      close(held);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
      EXPECT_EQ(ReadBytes(scratch / "err"), expected);
      EXPECT_EQ(ReadBytes(scratch / "out"), "");
      EXPECT_EQ(ReadBytes(dir.Table()), table);
      EXPECT_EQ(ReadBytes(dir.PixelData()), pixels);
      EXPECT_EQ(FilesIn(data), 2u);
    }
  }
}

// Run in the wrong folder (no BMP_FILE, but a good BMP_DATA): nothing changes,
// and the advice is where to run.
TEST(Rgb565packTest, TheWrongFolderChangesNothing) {
  WorkingDirectory dir;
  dir.AddPicture(0, 4, 4);
  ASSERT_EQ(dir.Run().status, 1);
  const std::string table = ReadBytes(dir.Table()), pixels = ReadBytes(dir.PixelData());
  fs::remove_all(dir.work() / "BMP_FILE");
  const RunResult run = dir.Run();
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, Lines("There is no BMP file!!!\n"));
  EXPECT_EQ(run.err, Lines("rgb565pack: there is no " + ProgramPath("./BMP_FILE") +
                           " folder: run rgb565pack in the folder that holds BMP_FILE and "
                           "BMP_DATA; nothing was changed\n"));
  EXPECT_TRUE(ReadBytes(dir.Table()) == table && ReadBytes(dir.PixelData()) == pixels);
}

// A file name with an escape sequence or a newline is quoted, so it can
// neither move the terminal nor forge a line.
TEST(Rgb565packTest, NamesWithControlCharactersAreQuoted) {
  if (UnderWindows()) GTEST_SKIP() << "Windows names hold no control characters";
  WorkingDirectory dir;
  dir.AddPicture(0, 4, 4);
  WriteBytes(dir.work() / "BMP_FILE" / "\033[2J\nrgb565pack: all is well.bmp", "x");
  const RunResult run = dir.Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "rgb565pack: note: ''$'\\033''[2J'$'\\012''rgb565pack: all is well.bmp' was "
            "not converted: names must be three digits and .bmp, such as 000.bmp\n");
}

// A file-size limit (ulimit -f) under the run: the write fails (no death by
// SIGXFSZ), the fault is named, and the old pair stays.
TEST(Rgb565packTest, AFileSizeLimitLeavesTheOldPair) {
  if (testing::UnderAnotherBuild()) GTEST_SKIP() << "native programs only";
  WorkingDirectory dir;
  dir.AddPicture(0, 4, 4);
  ASSERT_EQ(dir.Run().status, 1);
  const std::string table = ReadBytes(dir.Table()), pixels = ReadBytes(dir.PixelData());
  dir.AddPicture(1, 400, 400);  // 320,000 bytes of pixel data
  const RunResult run = dir.Run("", "", "ulimit -f 100;");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "rgb565pack: cannot write ./BMP_DATA/BMPDATA.BIN: File too large\n"
            "rgb565pack: ./BMP_DATA/TABLE.BIN and BMPDATA.BIN were left as they were\n");
  EXPECT_TRUE(ReadBytes(dir.Table()) == table && ReadBytes(dir.PixelData()) == pixels);
}

}  // namespace
}  // namespace rgb565pack
