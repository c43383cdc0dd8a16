// End-to-end tests of rgb565unpack, with rgb565pack making its input (under
// Wine too: see program_run.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bitmap_input/bmp_layout.h"
#include "display_data/table_entry.h"
#include "testing/bmp_file_writer.h"
#include "testing/corrupt_pairs.h"
#include "testing/program_run.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::Lines;
using testing::ProgramPath;
using testing::ReadBytes;
using testing::RunProgram;
using testing::RunResult;
using testing::TempDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

Bgr Pattern(unsigned x, unsigned y) {
  return {static_cast<uint8_t>(x * 37 + y), static_cast<uint8_t>(y * 11 ^ x),
          static_cast<uint8_t>(255 - 3 * x)};
}

// A working directory in which rgb565pack has converted three pictures: 16 x 16,
// 10 x 3 and 5 x 2 (odd widths, so the previews have alignment bytes).
class PackedDirectory {
 public:
  PackedDirectory() {
    fs::create_directories(work() / "BMP_FILE");
    fs::create_directories(work() / "BMP_DATA");
    const struct { uint16_t xsize, ysize; } sizes[] = {{16, 16}, {10, 3}, {5, 2}};
    for (unsigned n = 0; n < 3; ++n) {
      const std::string name = "00" + std::to_string(n) + ".bmp";
      EXPECT_TRUE(WriteBmpFile((work() / "BMP_FILE" / name).string(), sizes[n].xsize,
                               sizes[n].ysize, Pattern));
    }
    EXPECT_EQ(Pack().status, 1);
  }

  fs::path work() const { return dir_.path() / "work"; }
  fs::path Table() const { return work() / "BMP_DATA" / "TABLE.BIN"; }
  fs::path PixelData() const { return work() / "BMP_DATA" / "BMPDATA.BIN"; }
  fs::path Previews() const { return work() / "BMP_PREVIEW"; }

  RunResult Pack() const { return RunProgram("rgb565pack", work(), "", dir_.path()); }
  RunResult Unpack(const std::string& arguments = "", const std::string& stdout_target = "",
                   const std::string& prefix = "") const {
    return RunProgram("rgb565unpack", work(), arguments, dir_.path(), stdout_target, prefix);
  }

 private:
  TempDir dir_;
};

constexpr char kListing[] =
    "000: 16 x 16, offset 0\n"
    "001: 10 x 3, offset 512\n"
    "002: 5 x 2, offset 572\n"
    "3 pictures, 592 bytes of pixel data: TABLE.BIN and BMPDATA.BIN agree\n";

// Pack, unpack, pack the previews again: the second BMPDATA.BIN is the first.
TEST(Rgb565UnpackTest, PreviewsPackToTheSameBytes) {
  PackedDirectory dir;
  const std::string table = ReadBytes(dir.Table());
  const std::string pixels = ReadBytes(dir.PixelData());
  const RunResult run = dir.Unpack();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            Lines(std::string(kListing) + "3 previews written to " + ProgramPath("./BMP_PREVIEW") +
                  "\ncontact sheet: " + ProgramPath("./BMP_PREVIEW/index.html") + "\n"));

  // Each preview is a BMP of the served layout with its header filled in.
  const std::string preview = ReadBytes(dir.Previews() / "001.bmp");
  // The header's reserved bytes carry rgb565unpack's mark.
  const auto header = EncodeBmpHeader(10, 3);
  ASSERT_EQ(preview.size(), kPixelArrayStart + 3 * RowStride(10));
  EXPECT_EQ(preview.substr(0, kPixelArrayStart),
            std::string(header.begin(), header.begin() + 6) + "r565" +
                std::string(header.begin() + 10, header.end()));

  for (const auto& file : fs::directory_iterator(dir.Previews())) {
    if (file.path().extension() != ".bmp") continue;
    fs::copy_file(file.path(), dir.work() / "BMP_FILE" / file.path().filename(),
                  fs::copy_options::overwrite_existing);
  }
  EXPECT_EQ(dir.Pack().status, 1);
  EXPECT_TRUE(ReadBytes(dir.PixelData()) == pixels);
  EXPECT_EQ(ReadBytes(dir.Table()), table);
}

// Components widen by repeating their top bits: full intensity stays 255.
TEST(Rgb565UnpackTest, WidensEachComponentByBitReplication) {
  PackedDirectory dir;
  // Picture 002's top-left pixel, by hand: RGB565 0xF81F (red 31, green 0,
  // blue 31) and 0x07E1 (red 0, green 63, blue 1).
  std::string pixels = ReadBytes(dir.PixelData());
  pixels.replace(572, 4, "\x1F\xF8\xE1\x07", 4);
  WriteBytes(dir.PixelData(), pixels);
  ASSERT_EQ(dir.Unpack().status, 0);
  const std::string preview = ReadBytes(dir.Previews() / "002.bmp");
  // 5 x 2: the top row is the second stored row, 16 bytes after the first.
  EXPECT_EQ(preview.substr(kPixelArrayStart + 16, 6), std::string("\xFF\x00\xFF\x08\xFF\x00", 6));
}

// The contact sheet: one card per picture with its facts and zoom, the preview
// beside the source, the layout warning's words for a source outside the
// served layout, and links that stay inside the working directory and exist.
TEST(Rgb565UnpackTest, WritesAContactSheet) {
  PackedDirectory dir;
  std::string source = ReadBytes(dir.work() / "BMP_FILE" / "001.bmp");
  source[28] = 32;  // now 32 bits per pixel; BMP_DATA is unchanged
  WriteBytes(dir.work() / "BMP_FILE" / "001.bmp", source);
  fs::remove(dir.work() / "BMP_FILE" / "002.bmp");
  const RunResult run = dir.Unpack();
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = ReadBytes(dir.Previews() / "index.html");

  const auto card = [&](const std::string& number) {
    const size_t start = page.find("<section class=\"card\" id=\"picture-" + number + "\">");
    if (start == std::string::npos) return std::string();
    return page.substr(start, page.find("</section>", start) - start);
  };
  EXPECT_NE(page.find("3 pictures, 592 bytes of pixel data: TABLE.BIN and BMPDATA.BIN agree"),
            std::string::npos);
  const struct {
    const char* number;
    std::vector<std::string> holds;
  } cards[] = {
      {"000",
       {"16 &times; 16 pixels, offset 0, 512 bytes, zoom 20:1",
        "<img src=\"000.bmp\" width=\"320\" height=\"320\"", "panel (RGB565)",
        "<img src=\"../BMP_FILE/000.bmp\" width=\"320\" height=\"320\"", "source"}},
      {"001",
       {"10 &times; 3 pixels, offset 512, 60 bytes, zoom 32:1",
        "<img src=\"001.bmp\" width=\"320\" height=\"96\"",
        "<img src=\"../BMP_FILE/001.bmp\" width=\"320\" height=\"96\"",
        std::string("The source has 32 bits per pixel; ") + kLayoutAdvice}},
      {"002",
       {"5 &times; 2 pixels, offset 572, 20 bytes, zoom 64:1",
        "<img src=\"002.bmp\" width=\"320\" height=\"128\"", "no source in BMP_FILE"}},
  };
  for (const auto& c : cards) {
    SCOPED_TRACE(c.number);
    const std::string html = card(c.number);
    ASSERT_FALSE(html.empty());
    for (const std::string& text : c.holds) EXPECT_NE(html.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(card("000").find("class=\"warning\""), std::string::npos);
  EXPECT_EQ(card("002").find("BMP_FILE/002.bmp"), std::string::npos);

  // Every link is relative, stays inside the working directory and exists; the
  // page runs nothing.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  unsigned links = 0;
  for (size_t at = 0; (at = page.find("src=\"", at)) != std::string::npos; ++links) {
    at += 5;
    const std::string link = page.substr(at, page.find('"', at) - at);
    SCOPED_TRACE(link);
    EXPECT_EQ(link.find(':'), std::string::npos);
    EXPECT_NE(link[0], '/');
    const fs::path target = (dir.Previews() / link).lexically_normal();
    EXPECT_EQ(target.string().rfind(dir.work().string() + "/", 0), 0u);
    EXPECT_TRUE(fs::is_regular_file(target));
  }
  EXPECT_EQ(links, 5u);
}

TEST(Rgb565UnpackTest, CheckOnlyWritesNothing) {
  PackedDirectory dir;
  const RunResult run = dir.Unpack("--check");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Lines(kListing));
  EXPECT_FALSE(fs::exists(dir.Previews()));
}

// Each inconsistency is named precisely, with exit status 1, and nothing is
// written. The table of pairs is the one that the display reader's check is
// run against too.
TEST(Rgb565UnpackTest, NamesTheFirstInconsistency) {
  const PackedDirectory good;
  const std::string table = ReadBytes(good.Table()), data = ReadBytes(good.PixelData());
  const auto pairs = testing::CorruptPairs(std::vector<uint8_t>(table.begin(), table.end()),
                                           std::vector<uint8_t>(data.begin(), data.end()));
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.what);
    PackedDirectory dir;
    WriteBytes(dir.Table(), std::string(pair.table.begin(), pair.table.end()));
    WriteBytes(dir.PixelData(), std::string(pair.data.begin(), pair.data.end()));
    const RunResult run = dir.Unpack();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, Lines("rgb565unpack: " + pair.message + "\n"));
    EXPECT_FALSE(fs::exists(dir.Previews()));
  }
}

TEST(Rgb565UnpackTest, FollowsCommandLineConventions) {
  PackedDirectory dir;
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const RunResult help = dir.Unpack(option);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.substr(0, 34), "usage: rgb565unpack [--check] [DIR");
    EXPECT_EQ(help.err, "");
  }
  const RunResult version = dir.Unpack("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, Lines("rgb565unpack " RGB565PACK_VERSION "\n"));

  for (const char* arguments : {"--verbose", "one two"}) {
    SCOPED_TRACE(arguments);
    const RunResult run = dir.Unpack(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: rgb565unpack"), std::string::npos);
  }

  // DIR names the folder to work on; one without BMP_DATA cannot be read.
  fs::create_directory(dir.work() / "BMP_FILE" / "empty");
  const RunResult elsewhere =
      RunProgram("rgb565unpack", dir.work() / "BMP_FILE", "--check ..", dir.work().parent_path());
  EXPECT_EQ(elsewhere.status, 0);
  const RunResult missing = dir.Unpack("BMP_FILE/empty");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err.substr(0, 26), "rgb565unpack: cannot open ");
  EXPECT_NE(missing.err.find(ProgramPath("BMP_DATA/TABLE.BIN")), std::string::npos);

  // "--" ends the options: after it, a folder may begin with "-".
  fs::create_directories(dir.work() / "-odd");
  fs::copy(dir.work() / "BMP_DATA", dir.work() / "-odd" / "BMP_DATA");
  EXPECT_EQ(dir.Unpack("-odd").status, 2);
  const RunResult after_options = dir.Unpack("--check -- -odd");
  EXPECT_EQ(after_options.status, 0) << after_options.err;
  EXPECT_EQ(dir.Unpack("-- --check").status, 2);  // a folder "--check", which is not there

  // An empty DIR is not the root folder.
  const RunResult empty = dir.Unpack("''");
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.err.substr(0, 32), "rgb565unpack: DIR is empty; name");
  EXPECT_FALSE(fs::exists(dir.Previews()));
}

// A report that cannot be written is a failure, whatever was asked.
TEST(Rgb565UnpackTest, AFullStandardOutputIsAFailure) {
  PackedDirectory dir;
  for (const char* arguments : {"", "--check", "--help", "--version"}) {
    SCOPED_TRACE(arguments);
    const RunResult run = dir.Unpack(arguments, "/dev/full");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, 44), "rgb565unpack: cannot write standard output: ");
  }
}

// --check reads BMPDATA.BIN too: one that cannot be opened is not "agree".
TEST(Rgb565UnpackTest, CheckFailsWhenThePixelDataCannotBeRead) {
  if (testing::UnderWindows()) GTEST_SKIP() << "Wine runs as the user who owns the files";
  PackedDirectory dir;
  fs::permissions(dir.PixelData(), fs::perms::none);
  const RunResult unreadable = dir.Unpack("--check", "", testing::WithoutRootRights());
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_EQ(unreadable.err,
            "rgb565unpack: cannot open ./BMP_DATA/BMPDATA.BIN: Permission denied\n");

  fs::remove(dir.PixelData());
  ASSERT_EQ(mkfifo(dir.PixelData().c_str(), 0644), 0);  // would block a plain open
  const RunResult fifo = dir.Unpack("--check");
  EXPECT_EQ(fifo.status, 2);
  EXPECT_EQ(fifo.err, "rgb565unpack: ./BMP_DATA/BMPDATA.BIN is a FIFO, not a regular file\n");
}

// A link planted at a preview's name is not rgb565unpack's: the run is
// refused, and the link and its target are left alone. Without it, the
// previews are written under a temporary name and renamed into place. A FIFO
// among the sources is not read (the card says there is no source).
TEST(Rgb565UnpackTest, WritesPreviewsInPlaceOfWhatStoodThere) {
  if (testing::UnderWindows()) GTEST_SKIP() << "links and FIFOs are POSIX things";
  PackedDirectory dir;
  fs::create_directory(dir.Previews());
  WriteBytes(dir.work() / "target.txt", "not to be written through");
  fs::create_symlink("../target.txt", dir.Previews() / "000.bmp");
  fs::remove(dir.work() / "BMP_FILE" / "001.bmp");
  ASSERT_EQ(mkfifo((dir.work() / "BMP_FILE" / "001.bmp").c_str(), 0644), 0);
  const RunResult refused = dir.Unpack();
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "rgb565unpack: ./BMP_PREVIEW holds 000.bmp, which rgb565unpack did not make and does "
            "not write over: move it away, or make BMP_PREVIEW a folder of its own\n");
  EXPECT_EQ(ReadBytes(dir.work() / "target.txt"), "not to be written through");
  EXPECT_TRUE(fs::is_symlink(dir.Previews() / "000.bmp"));

  fs::remove(dir.Previews() / "000.bmp");
  const RunResult run = dir.Unpack();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir.work() / "target.txt"), "not to be written through");
  EXPECT_EQ(ReadBytes(dir.Previews() / "000.bmp").size(), kPixelArrayStart + 16 * 48);
  const std::string page = ReadBytes(dir.Previews() / "index.html");
  EXPECT_EQ(page.find("BMP_FILE/001.bmp"), std::string::npos);
  for (const auto& file : fs::directory_iterator(dir.Previews())) {
    EXPECT_NE(file.path().extension(), ".tmp");
  }
}

// rgb565unpack writes only over files that it made, by their marks (a
// preview's in its header, the page's on its first line): a BMP_PREVIEW that
// holds another file at a name it writes is refused, naming them, with
// nothing written; its own files from an earlier run are replaced, and files
// at other names are left. The case: BMP_PREVIEW a link to the home
// folder, which holds the user's index.html and 000.bmp.
TEST(Rgb565UnpackTest, WritesOverOnlyWhatItMade) {
  const std::string plain_bmp = std::string("BM\0\0\0\0\0\0\0\0", 10) + std::string(44, '\0');
  const std::string refusal_end =
      ", which rgb565unpack did not make and does not write over: move them away, or make "
      "BMP_PREVIEW a folder of its own\n";
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // in BMP_PREVIEW beforehand
    const char* folder_there;  // non-null: a folder by this name in BMP_PREVIEW too
    bool run_before;           // rgb565unpack ran there before
    bool preview_folder_is_link;
    std::string err;  // empty: the run goes on
  } cases[] = {
      {"the user's index.html and 000.bmp",
       {{"index.html", "<p>my page</p>"}, {"000.bmp", plain_bmp}},
       nullptr,
       false,
       false,
       "./BMP_PREVIEW holds 000.bmp and index.html" + refusal_end},
      {"the issue's: BMP_PREVIEW a link to the home folder",
       {{"index.html", "<p>my page</p>"}, {"000.bmp", plain_bmp}, {"005.bmp", plain_bmp}},
       nullptr,
       false,
       true,
       "./BMP_PREVIEW holds 000.bmp and index.html" + refusal_end},
      {"a page that starts as rgb565unpack's once did",
       {{"index.html", "<!DOCTYPE html>\n<html lang=\"en\">"}},
       nullptr,
       false,
       false,
       "./BMP_PREVIEW holds index.html, which rgb565unpack did not make and does not write "
       "over: move it away, or make BMP_PREVIEW a folder of its own\n"},
      {"a folder at a preview's name",
       {},
       "001.bmp",
       false,
       false,
       "./BMP_PREVIEW holds 001.bmp, which rgb565unpack did not make and does not write over: "
       "move it away, or make BMP_PREVIEW a folder of its own\n"},
      {"its own files from an earlier run", {}, nullptr, true, false, ""},
      {"files at names that it does not write",
       {{"notes.txt", "mine"}, {"005.bmp", plain_bmp}},
       "notes",
       true,
       false,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.preview_folder_is_link && testing::UnderWindows()) continue;
    PackedDirectory dir;
    if (c.run_before) {
      ASSERT_EQ(dir.Unpack().status, 0);
    }
    const fs::path folder = c.preview_folder_is_link ? dir.work() / "home" : dir.Previews();
    fs::create_directories(folder);
    if (c.preview_folder_is_link) fs::create_directory_symlink("home", dir.Previews());
    for (const auto& [name, bytes] : c.files) WriteBytes(folder / name, bytes);
    if (c.folder_there != nullptr) fs::create_directory(folder / c.folder_there);
    const std::string& err = c.err;
    const std::vector<std::string> before = testing::SortedNames(folder);
    const RunResult run = dir.Unpack();
    if (err.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(ReadBytes(folder / "index.html").rfind("<!DOCTYPE html><!--", 0) == 0);
      EXPECT_EQ(ReadBytes(folder / "000.bmp").substr(6, 4), "r565");
    } else {
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, Lines("rgb565unpack: " + ProgramPath(err.substr(0, 13)) + err.substr(13)));
      EXPECT_EQ(testing::SortedNames(folder), before);  // nothing written, not even a lock
    }
    for (const auto& [name, bytes] : c.files) {
      if (!err.empty() || name == "notes.txt" || name == "005.bmp") {
        EXPECT_EQ(ReadBytes(folder / name), bytes) << name;
      }
    }
  }
}

TEST(Rgb565UnpackTest, APreviewFolderThatIsAFileIsNamed) {
  PackedDirectory dir;
  WriteBytes(dir.Previews(), "a file");
  const RunResult run = dir.Unpack();
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, Lines("rgb565unpack: cannot create " + ProgramPath("./BMP_PREVIEW") +
                           ": it exists and is not a folder\n"));
}

// BMP_PREVIEW's lock, as rgb565pack's (rgb565pack_test.cc): what is not a
// regular file at its name is named, and a run that waits for another ends
// by a signal at once, the previews as they were.
TEST(Rgb565UnpackTest, ThePreviewLockIsNamedAndItsWaitEndsByASignal) {
  const struct {
    const char* what;
    int signal;  // 0: a folder stands at the lock's name
    std::string err;
  } cases[] = {
      {"a folder", 0,
       "rgb565unpack: " + ProgramPath("./BMP_PREVIEW/.rgb565pack.lock") +
           " is a folder, not rgb565pack's lock file: remove it, and the next run makes its "
           "own\n"},
      {"held, then SIGTERM", SIGTERM,
       "rgb565unpack: waiting for another rgb565unpack writing ./BMP_PREVIEW\n"
       "rgb565unpack: interrupted by SIGTERM\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.signal != 0 && testing::UnderAnotherBuild()) continue;  // native signals only
    PackedDirectory dir;
    ASSERT_EQ(dir.Unpack().status, 0);
    const std::string preview = ReadBytes(dir.Previews() / "000.bmp");
    const fs::path lock = dir.Previews() / ".rgb565pack.lock";
    if (c.signal == 0) {
      fs::remove(lock);
      fs::create_directory(lock);
      const RunResult run = dir.Unpack();
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, Lines(c.err));
    } else {
      const int held = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(held, 0);
      ASSERT_EQ(flock(held, LOCK_SH), 0);
      const TempDir scratch;
      const int err = open((scratch / "err").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
      const int pid = testing::StartProgram("rgb565unpack", dir.work(), {}, out, err);
      close(err);
      close(out);
      EXPECT_TRUE(testing::WaitForText(scratch / "err", "waiting for", 20));
      kill(pid, c.signal);
      const int status = testing::WaitAtMost(pid, 10);
      close(held);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
      EXPECT_EQ(ReadBytes(scratch / "err"), c.err);
    }
    EXPECT_EQ(ReadBytes(dir.Previews() / "000.bmp"), preview);
  }
}

// A disk that fills up while a preview is written leaves no partial file: a
// small tmpfs holds BMP_PREVIEW. Mounting needs root; elsewhere it is skipped.
TEST(Rgb565UnpackTest, AFullDiskLeavesNoPartialPreview) {
  PackedDirectory dir;
  ASSERT_TRUE(WriteBmpFile((dir.work() / "BMP_FILE" / "003.bmp").string(), 300, 300, Pattern));
  ASSERT_EQ(dir.Pack().status, 1);
  fs::create_directory(dir.Previews());
  const std::string folder = dir.Previews().string();
  const testing::SmallDisk disk(folder, "64k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const RunResult run = dir.Unpack();
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.substr(0, 27), "rgb565unpack: cannot write ") << run.err;
  if (!testing::UnderWindows()) {  // whose runtime has its own words for it
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(dir.Previews() / "003.bmp"));
  EXPECT_FALSE(fs::exists(dir.Previews() / "003.bmp.tmp"));
  EXPECT_FALSE(fs::exists(dir.Previews() / "index.html"));
}

// BMP_PREVIEW is cleared of what is provably rgb565unpack's own and not this
// pair's: its previews (by the mark in their headers) of an earlier, longer
// pair, and new files with its mark that dead runs left, whatever their
// dates. Nothing else goes: a user's own 017.bmp, near misses of the mark.
TEST(Rgb565UnpackTest, ClearsOnlyWhatIsNotThisPairs) {
  PackedDirectory dir;
  fs::create_directory(dir.Previews());
  const std::string marked_preview = std::string("BM\0\0\0\0r565", 10) + std::string(44, '\0');
  for (const char* name : {"003.bmp", ".001.bmp.rgb565pack-a1B2c3"}) {
    WriteBytes(dir.Previews() / name, marked_preview);
  }
  for (const char* name : {"017.bmp", ".001.bmp.a1B2c3", ".my.backup", ".index.html.rgb565pack-Zz9",
                           "notes.txt", "1000.bmp", "004.BMP", ".index.html.rgb565pack-Zz9Zz9"}) {
    WriteBytes(dir.Previews() / name, "left");
  }
  fs::last_write_time(dir.Previews() / ".index.html.rgb565pack-Zz9Zz9",  // a clock ahead
                      fs::file_time_type::clock::now() + std::chrono::hours(24));
  const RunResult run = dir.Unpack();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(
      testing::SortedNames(dir.Previews()),
      (std::vector<std::string>{".001.bmp.a1B2c3", ".index.html.rgb565pack-Zz9", ".my.backup",
                                ".rgb565pack.lock", "000.bmp", "001.bmp", "002.bmp", "004.BMP",
                                "017.bmp", "1000.bmp", "index.html", "notes.txt"}));
}

// A BMP_PREVIEW that is, or leads to, BMP_FILE, BMP_DATA, the folder that
// holds it or the home folder is refused before anything is written: previews
// would write over the user's files there.
TEST(Rgb565UnpackTest, PreviewsNeverGoIntoThePicturesOrThePair) {
  if (testing::UnderWindows()) GTEST_SKIP() << "links are POSIX things";
  const struct {
    const char* link;  // what BMP_PREVIEW leads to
    const char* home;  // the home folder, within the working directory
    const char* shown;
  } cases[] = {
      {"BMP_FILE", "", "./BMP_FILE"},
      {"BMP_DATA", "", "./BMP_DATA"},
      {".", "", "., the folder that holds it"},
      {"home", "home", "HOME, your home folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    PackedDirectory dir;
    fs::create_directories(dir.work() / c.link);
    WriteBytes(dir.work() / c.link / "007.bmp", "a user's picture");
    fs::create_directory_symlink(c.link, dir.Previews());
    const std::string home = (dir.work() / c.home).string();
    const RunResult run = dir.Unpack("", "", *c.home == '\0' ? "" : "HOME='" + home + "'");
    std::string shown = c.shown;
    if (*c.home != '\0') shown.replace(0, 4, home);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "rgb565unpack: ./BMP_PREVIEW is " + shown +
                           ": previews are not written over the files there; make BMP_PREVIEW "
                           "a folder of its own\n");
    EXPECT_EQ(ReadBytes(dir.work() / c.link / "007.bmp"), "a user's picture");
    EXPECT_FALSE(fs::exists(dir.work() / c.link / "index.html"));
  }
}

// A pair past 4 GiB, as the format allows: 65535 x 65535 takes 8 GiB (a
// sparse file here). --check warns that 32-bit readers cannot read it; its BMP
// would pass the 4 GiB of a BMP's size field, so it gets a note and no
// preview, and the contact sheet says so.
TEST(Rgb565UnpackTest, PastFourGibibytes) {
  PackedDirectory dir;
  const auto entry = EncodeTableEntry({0, 65535, 65535, 0});
  WriteBytes(dir.Table(), std::string(entry.begin(), entry.end()));
  fs::resize_file(dir.PixelData(), 2ull * 65535 * 65535);
  const std::string warning =
      "rgb565unpack: warning: BMPDATA.BIN ends past byte 4294967295 (4 GiB - 1) from picture 000 "
      "on: 32-bit readers, rgb565pack_reader among them, cannot read this pair\n";
  RunResult run = dir.Unpack("--check");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, Lines(warning));
  run = dir.Unpack();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            Lines(warning + "rgb565unpack: note: 000.bmp is 65535 x 65535: its BMP would take "
                            "12884705334 bytes, past the 4 GiB that a BMP's size field holds, so "
                            "it has no preview\n"));
  EXPECT_FALSE(fs::exists(dir.Previews() / "000.bmp"));
  EXPECT_NE(ReadBytes(dir.Previews() / "index.html").find("no preview"), std::string::npos);
}

// Links planted in BMP_PREVIEW, again and again while rgb565unpack runs (as
// root, as it may be), are replaced, never written through.
TEST(Rgb565UnpackTest, PlantedLinksAreNeverWrittenThrough) {
  if (testing::UnderWindows()) GTEST_SKIP() << "links are POSIX things";
  PackedDirectory dir;
  fs::create_directory(dir.Previews());
  const fs::path target = dir.work() / "precious";
  WriteBytes(target, "must stay");
  std::atomic<bool> done{false};
  std::thread planter([&] {
    const char* names[] = {"000.bmp", "000.bmp.tmp", "index.html", "index.html.tmp", "002.bmp"};
    while (!done) {
      for (const char* name : names) {
        std::error_code ignored;
        fs::remove(dir.Previews() / name, ignored);
        fs::create_symlink(target, dir.Previews() / name, ignored);
      }
    }
  });
  for (int run = 0; run < 20; ++run) (void)dir.Unpack();
  done = true;
  planter.join();
  EXPECT_EQ(ReadBytes(target), "must stay");
}

// A folder named with control characters is quoted wherever it is printed.
TEST(Rgb565UnpackTest, AQuotedFolder) {
  if (testing::UnderWindows()) GTEST_SKIP() << "Windows names hold no control characters";
  PackedDirectory dir;
  const RunResult run = dir.Unpack("\"$(printf 'x\\033[2J')\"");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "rgb565unpack: cannot open 'x'$'\\033''[2J/BMP_DATA/TABLE.BIN': No such "
            "file or directory; there is no folder 'x'$'\\033''[2J'\n");
}

// Each card is titled with its picture's name from BMP_FILE/names.txt, as
// text: a name cannot add markup to the page.
TEST(Rgb565UnpackTest, TitlesCardsWithTheirNames) {
  PackedDirectory dir;
  WriteBytes(dir.work() / "BMP_FILE" / "names.txt",
             "000 splash.png\r\n001 <img src=x onerror=alert(1)>.png\n");
  ASSERT_EQ(dir.Unpack().status, 0);
  const std::string page = ReadBytes(dir.Previews() / "index.html");
  EXPECT_NE(page.find("<h2>000 splash.png</h2>"), std::string::npos);
  EXPECT_NE(page.find("<h2>001 &lt;img src=x onerror=alert(1)&gt;.png</h2>"), std::string::npos);
  EXPECT_NE(page.find("<h2>002</h2>"), std::string::npos);
  EXPECT_EQ(page.find("<img src=x"), std::string::npos);
}

// rgb565unpack takes the folder that holds the pair, whatever wrote it there,
// or the folder above it; previews go beside the pair's folder, or to -o.
TEST(Rgb565UnpackTest, TakesTheFolderThatHoldsThePair) {
  const struct {
    const char* what;
    const char* pack;      // rgb565pack's arguments, in the working directory
    const char* unpack;    // rgb565unpack's
    const char* previews;  // where the previews go, from the working directory
  } cases[] = {
      {"-o out", "-o out icons", "out", "BMP_PREVIEW"},
      {"a <target>_pictures folder", "-o build/app_pictures icons", "build/app_pictures/",
       "build/BMP_PREVIEW"},
      {"BMP_DATA itself", "icons", "BMP_DATA", "BMP_PREVIEW"},
      {"the folder above BMP_DATA", "icons", ".", "BMP_PREVIEW"},
      {"the folder above, by name", "-o sub/BMP_DATA icons", "sub", "sub/BMP_PREVIEW"},
      {"-o for the previews", "-o out icons", "-o views out", "views"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path work = dir.path() / "work";
    fs::create_directories(work / "icons");
    fs::create_directories(work / "build");
    fs::create_directories(work / "sub");  // -o makes only the last folder (for now)
    ASSERT_TRUE(WriteBmpFile((work / "icons" / "logo one.bmp").string(), 6, 4, Pattern));
    ASSERT_TRUE(WriteBmpFile((work / "icons" / "tree.bmp").string(), 3, 5, Pattern));
    ASSERT_EQ(RunProgram("rgb565pack", work, c.pack, dir.path()).status, 0);
    const RunResult check =
        RunProgram("rgb565unpack", work, std::string("--check ") + c.unpack, dir.path());
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("2 pictures, 78 bytes of pixel data"), std::string::npos);
    const RunResult run = RunProgram("rgb565unpack", work, c.unpack, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string page = ReadBytes(work / c.previews / "index.html");
    EXPECT_TRUE(fs::exists(work / c.previews / "001.bmp"));
    EXPECT_NE(page.find("beside the file it was packed from"), std::string::npos);
    // Each source, linked from the previews' folder.
    const std::string up =
        std::string(c.previews).find('/') != std::string::npos ? "../../" : "../";
    EXPECT_NE(page.find("<img src=\"" + up + "icons/logo%20one.bmp\""), std::string::npos);
    EXPECT_NE(page.find("<img src=\"" + up + "icons/tree.bmp\""), std::string::npos);
  }
}

// A folder that holds no pair gets a hint: the folders within that hold one.
TEST(Rgb565UnpackTest, AFolderWithNoPairGetsAHint) {
  TempDir dir;
  const fs::path work = dir.path() / "work";
  fs::create_directories(work / "icons");
  fs::create_directories(work / "empty");
  ASSERT_TRUE(WriteBmpFile((work / "icons" / "a.bmp").string(), 2, 2, Pattern));
  ASSERT_EQ(RunProgram("rgb565pack", work, "-o out icons", dir.path()).status, 0);
  const struct {
    const char* arguments;
    std::string err;
  } cases[] = {
      {"", "cannot open " + ProgramPath("./BMP_DATA/TABLE.BIN") +
               ": No such file or directory; name the folder that rgb565pack wrote the pair to "
               "(its -o folder, the CMake function's <target>_pictures, BMP_DATA) or the folder "
               "that holds it: rgb565unpack out"},
      {"--check empty",
       "cannot open " + ProgramPath("empty/BMP_DATA/TABLE.BIN") +
           ": No such file or directory; empty holds no TABLE.BIN either; name the folder that "
           "rgb565pack wrote the pair to (its -o folder, the CMake function's "
           "<target>_pictures, BMP_DATA) or the folder that holds it"},
      {"gone", "cannot open " + ProgramPath("gone/BMP_DATA/TABLE.BIN") +
                   ": No such file or directory; there is no folder gone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const RunResult run = RunProgram("rgb565unpack", work, c.arguments, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, Lines("rgb565unpack: " + c.err + "\n"));
  }
  EXPECT_FALSE(fs::exists(work / "BMP_PREVIEW"));
}

// -o takes the safety rules of BMP_PREVIEW: the pair's folder, the folder of
// the sources and the folder that holds the pair are refused.
TEST(Rgb565UnpackTest, PreviewsGoNowhereNearThePairOrTheSources) {
  TempDir dir;
  const fs::path work = dir.path() / "work";
  fs::create_directories(work / "icons");
  ASSERT_TRUE(WriteBmpFile((work / "icons" / "000.bmp").string(), 2, 2, Pattern));
  ASSERT_EQ(RunProgram("rgb565pack", work, "-o out icons", dir.path()).status, 0);
  const std::string before = ReadBytes(work / "icons" / "000.bmp");
  for (const char* previews : {"out", "icons", "."}) {
    SCOPED_TRACE(previews);
    const RunResult run =
        RunProgram("rgb565unpack", work, std::string("-o ") + previews + " out", dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(": previews are not written over the files there"), std::string::npos)
        << run.err;
  }
  EXPECT_EQ(ReadBytes(work / "icons" / "000.bmp"), before);
  EXPECT_FALSE(fs::exists(work / "out" / "index.html"));
  EXPECT_FALSE(fs::exists(work / "icons" / "index.html"));
}

// A source changed since packing is marked, a missing one named; a classic
// run over a picture run's BMP_DATA leaves no sources.txt that names them.
TEST(Rgb565UnpackTest, TellsSourcesThatChangedSincePacking) {
  PackedDirectory dir;
  const fs::path work = dir.work();
  fs::create_directories(work / "icons");
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
    ASSERT_TRUE(WriteBmpFile((work / "icons" / name).string(), 4, 4, Pattern));
  }
  ASSERT_EQ(RunProgram("rgb565pack", work, "icons", dir.work().parent_path()).status, 0);
  WriteBytes(work / "icons" / "b.bmp", ReadBytes(work / "icons" / "b.bmp") + "x");
  fs::remove(work / "icons" / "c.bmp");
  ASSERT_EQ(dir.Unpack().status, 0);
  std::string page = ReadBytes(dir.Previews() / "index.html");
  EXPECT_NE(page.find("<figure><img src=\"../icons/a.bmp\""), std::string::npos);
  EXPECT_NE(page.find("<figure class=\"changed\"><img src=\"../icons/b.bmp\""), std::string::npos);
  // The sheet names a source as sources.txt records it, with "/" on every host.
  EXPECT_NE(page.find("source missing: icons/c.bmp"), std::string::npos);
  EXPECT_NE(page.find(": 1 of 3; 1 changed since packing; 1 missing."), std::string::npos);

  // The numbered series again: sources.txt names none, the sheet shows BMP_FILE.
  EXPECT_EQ(dir.Pack().status, 1);
  EXPECT_EQ(ReadBytes(work / "BMP_DATA" / "sources.txt").find("icons"), std::string::npos);
  ASSERT_EQ(dir.Unpack().status, 0);
  page = ReadBytes(dir.Previews() / "index.html");
  EXPECT_NE(page.find("<figure><img src=\"../BMP_FILE/002.bmp\""), std::string::npos);
  EXPECT_EQ(page.find("icons/"), std::string::npos);
}

}  // namespace
}  // namespace rgb565pack
