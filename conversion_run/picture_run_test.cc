// rgb565pack's picture mode in process: what it packs, in what order, what it
// refuses before writing anything, and the faults that only a fake file
// system can make happen. The pictures here are BMPs, which every build reads;
// the formats themselves are picture_reader_test.cc's, and the page's
// agreement the browser test's.
#include "conversion_run/picture_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bitmap_input/bmp_pixel_reader.h"
#include "conversion_run/conversion_run.h"
#include "files/path.h"
#include "picture_input/other_formats.h"
#include "program/working_folder.h"
#include "testing/bmp_file_writer.h"
#include "testing/faulty_file_system.h"
#include "testing/test_files.h"
#include "web/page_session.h"

namespace rgb565pack {
namespace {

using testing::FaultyFileSystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Call = FaultyFileSystem::Call;
namespace fs = std::filesystem;

Bgr Pattern(unsigned x, unsigned y) {
  return {static_cast<uint8_t>(x * 37 + y), static_cast<uint8_t>(y * 11 ^ x),
          static_cast<uint8_t>(255 - 3 * x)};
}

// A folder to run in, with captured output streams.
struct PictureRunFolder {
  std::string Path(const std::string& relative) const { return (dir.path() / relative).string(); }
  void Picture(const std::string& relative, uint16_t width, uint16_t height) const {
    fs::create_directories(fs::path(Path(relative)).parent_path());
    ASSERT_TRUE(WriteBmpFile(Path(relative), width, height, Pattern));
  }
  int Run(std::vector<std::string> inputs, FileSystem& files = RealFileSystem(),
          InterruptFlag* interrupt = nullptr, PictureRunOptions options = {}) {
    for (std::string& input : inputs) input = Path(input);
    options.inputs = inputs;
    if (options.output_folder.empty()) options.output_folder = Path("out");
    std::FILE* out_file = std::fopen((dir / "stdout").c_str(), "w+b");
    std::FILE* err_file = std::fopen((dir / "stderr").c_str(), "w+b");
    const int status = RunPictures(options, out_file, err_file, files, interrupt);
    std::fclose(out_file);
    std::fclose(err_file);
    out = ReadBytes(dir / "stdout");
    err = ReadBytes(dir / "stderr");
    return status;
  }
  std::string Output(const std::string& name) const { return ReadBytes(Path("out/" + name)); }
  // `text` with every "{path}" made the folder's own path.
  std::string Paths(std::string text) const {
    for (size_t at; (at = text.find("{")) != std::string::npos;) {
      const size_t end = text.find('}', at);
      text.replace(at, end + 1 - at, Path(text.substr(at + 1, end - at - 1)));
    }
    return text;
  }

  TempDir dir;
  std::string out, err;
};

// The pictures of BMP files as RGBA, for the page's session.
std::vector<uint8_t> Rgba(const std::string& path) {
  BmpPixelReader bmp;
  EXPECT_TRUE(bmp.Open(path).ok());
  std::vector<uint8_t> rgba;
  for (unsigned y = 0; y < bmp.ysize(); ++y) {
    const uint8_t* row = nullptr;
    EXPECT_TRUE(bmp.NextRow(&row).ok());
    for (unsigned x = 0; x < bmp.xsize(); ++x) {
      rgba.insert(rgba.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x], 255});
    }
  }
  return rgba;
}

// Folders give the pictures they hold, and files are taken as named; all are
// numbered in the natural order of their names. The four files are what the
// page's session writes for the same pixels, and the pair is what the
// numbered series gives.
TEST(PictureRunTest, PacksFoldersAndFilesInNaturalOrder) {
  PictureRunFolder run;
  run.Picture("icons/icon10.bmp", 5, 3);
  run.Picture("icons/icon2.bmp", 16, 16);
  run.Picture("icons/btn ok.bmp", 7, 2);
  run.Picture("icons/.hidden.bmp", 1, 1);
  run.Picture("icons/deeper/sub.bmp", 1, 1);
  WriteBytes(run.dir / "icons/notes.txt", "not a picture");
  run.Picture("extra/btn.bmp", 3, 9);
  ASSERT_EQ(run.Run({"icons", "extra/btn.bmp"}), kPicturesWritten) << run.err;
  EXPECT_EQ(run.out,
            "000 btn ok.bmp: 7 x 2\n001 btn.bmp: 3 x 9\n002 icon2.bmp: 16 x 16\n"
            "003 icon10.bmp: 5 x 3\n4 pictures, 624 bytes of pixels, in " +
                run.Path("out") + "\n");
  EXPECT_EQ(run.err, run.Paths("rgb565pack: note: left out of {icons}, not pictures by their "
                               "names (PNG, JPEG, GIF, WebP, BMP): deeper, notes.txt\n"));
  EXPECT_EQ(run.Output("names.txt"),
            "000 btn ok.bmp\n001 btn.bmp\n002 icon2.bmp\n003 icon10.bmp\n");

  const std::vector<std::string> order = {"icons/btn ok.bmp", "extra/btn.bmp", "icons/icon2.bmp",
                                          "icons/icon10.bmp"};
  fs::create_directories(run.dir.path() / "page");
  PageSession page(RealFileSystem(), run.Path("page"));
  ASSERT_TRUE(page.Begin({"btn ok.bmp", "btn.bmp", "icon2.bmp", "icon10.bmp"}, {}).ok());
  fs::create_directories(run.dir.path() / "series" / kPictureFolder);
  fs::create_directories(run.dir.path() / "series" / kDataFolder);
  for (unsigned n = 0; n < order.size(); ++n) {
    BmpPixelReader bmp;
    ASSERT_TRUE(bmp.Open(run.Path(order[n])).ok());
    ASSERT_TRUE(page.AddPicture(bmp.xsize(), bmp.ysize(), Rgba(run.Path(order[n])).data()).ok());
    fs::copy_file(run.Path(order[n]), PicturePath(run.Path("series"), n));
  }
  ASSERT_TRUE(page.Finish().ok());
  for (const char* name : {"TABLE.BIN", "BMPDATA.BIN", "names.txt", "pictures.h"}) {
    EXPECT_EQ(run.Output(name), ReadBytes(run.dir / ("page/" + std::string(name)))) << name;
  }
  std::FILE* sink = std::tmpfile();
  ASSERT_EQ(RunConversion(run.Path("series"), sink, sink), kExitFinished);
  std::fclose(sink);
  EXPECT_EQ(run.Output("TABLE.BIN"), ReadBytes(TablePath(run.Path("series"))));
  EXPECT_EQ(run.Output("BMPDATA.BIN"), ReadBytes(PixelDataPath(run.Path("series"))));
}

// Whatever can be known before decoding is checked first, and every problem
// is named; then nothing is written, and the old files stay.
TEST(PictureRunTest, EveryProblemIsNamedBeforeAnythingIsWritten) {
  const struct {
    const char* what;
    std::function<void(const PictureRunFolder&)> make;
    std::vector<std::string> inputs;
    std::string err;  // "{x}" is the path of x in the run's folder
  } cases[] = {
      {"a missing file and a file that is not a picture",
       [](const PictureRunFolder& run) {
         run.Picture("a.bmp", 2, 2);
         WriteBytes(run.dir / "b.bmp", "hello, world");
       },
       {"a.bmp", "gone.bmp", "b.bmp"},
       "rgb565pack: cannot open {gone.bmp}: No such file or directory\n"
       "rgb565pack: {b.bmp} is not a picture: it starts with 68 65 6C 6C 6F 2C 20 77 (\"hello, "
       "w\")\n"},
      {"an empty file",
       [](const PictureRunFolder& run) { WriteBytes(run.dir / "empty.bmp", ""); },
       {"empty.bmp"},
       "rgb565pack: {empty.bmp} is empty\n"},
      {"one name twice, from two folders",
       [](const PictureRunFolder& run) {
         run.Picture("one/logo.bmp", 2, 2);
         run.Picture("two/logo.bmp", 2, 2);
       },
       {"one", "two"},
       "rgb565pack: {one/logo.bmp} and {two/logo.bmp} have the same name: each picture's name "
       "must be its own, for names.txt and pictures.h\n"},
      {"names whose constants clash",
       [](const PictureRunFolder& run) {
         run.Picture("a b.bmp", 2, 2);
         run.Picture("a-b.bmp", 2, 2);
       },
       {"a b.bmp", "a-b.bmp"},
       "rgb565pack: a b.bmp and a-b.bmp would both be PICTURE_A_B_BMP in pictures.h; rename one "
       "of them\n"},
      {"no pictures in a folder",
       [](const PictureRunFolder& run) { fs::create_directories(run.dir.path() / "empty"); },
       {"empty"},
       "rgb565pack: no pictures to pack: name picture files (PNG, JPEG, GIF, WebP, BMP) or "
       "folders that hold them\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PictureRunFolder run;
    c.make(run);
    fs::create_directories(run.dir.path() / "out");
    WriteBytes(run.dir / "out/TABLE.BIN", "old table");
    EXPECT_EQ(run.Run(c.inputs), kExitFailed);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, run.Paths(c.err) + "rgb565pack: nothing was written\n");
    EXPECT_EQ(run.Output("TABLE.BIN"), "old table");
    EXPECT_EQ(testing::SortedNames(run.dir.path() / "out"), std::vector<std::string>{"TABLE.BIN"});
  }
}

// Formats that rgb565pack does not read are named, with the README's way to
// convert them: a file given, by its content whatever its name; a file in a
// folder, which is opened only to be packed, by its extension.
TEST(PictureRunTest, FormatsThatAreNotReadAreNamed) {
  {
    PictureRunFolder run;
    WriteBytes(run.dir / "logo.png", "<?xml version=\"1.0\"?>\n<svg width=\"4\"/>\n");
    WriteBytes(run.dir / "photo.jpg", std::string("\0\0\0\x18"
                                                  "ftypheic\0\0\0\0mif1heic",
                                                  24));
    run.Picture("fine.bmp", 2, 2);
    EXPECT_EQ(run.Run({"logo.png", "photo.jpg", "fine.bmp"}), kExitFailed);
    const std::string convert =
        ", which rgb565pack does not read; convert it to PNG first, for example with "
        "ImageMagick: " +
        std::string(kConvertToPngCommand) + "\n";
    EXPECT_EQ(run.err, "rgb565pack: " + run.Path("logo.png") + " is an SVG drawing" + convert +
                           "rgb565pack: " + run.Path("photo.jpg") + " is a HEIC picture" + convert +
                           "rgb565pack: nothing was written\n");
  }
  PictureRunFolder run;
  run.Picture("icons/p.bmp", 2, 2);
  for (const char* name : {"a.svg", "b.svg", "c.HEIC", "d.tiff", "e.psd", "f.pdf", "g.jxl"}) {
    WriteBytes(run.dir.path() / "icons" / name, "whatever it holds");
  }
  WriteBytes(run.dir / "icons/notes.txt", "not a picture");
  ASSERT_EQ(run.Run({"icons"}), kPicturesWritten) << run.err;
  EXPECT_EQ(run.err, run.Paths("rgb565pack: note: left out of {icons}, in formats that "
                               "rgb565pack does not read: a.svg (SVG), b.svg (SVG), c.HEIC "
                               "(HEIC), d.tiff (TIFF), e.psd (PSD) and 2 more; convert them to "
                               "PNG first, for example with ImageMagick: ") +
                         kConvertToPngCommand + "\nrgb565pack: note: left out of " +
                         run.Path("icons") +
                         ", not pictures by their names (PNG, JPEG, GIF, WebP, BMP): notes.txt\n");
}

// A file given more than once, however it is given, is packed once, with one
// note for all; two files of one name stay an error (above).
TEST(PictureRunTest, AFileGivenTwiceIsPackedOnce) {
  const struct {
    const char* what;
    std::vector<std::string> inputs;
    std::string note;  // "{x}" is the path of x in the run's folder
  } cases[] = {
      {"directly and through its folder",
       {"c6/photo2.bmp", "c6"},
       "{c6/photo2.bmp} was given more than once: packed once"},
      {"in two spellings of its path",
       {"c6/photo2.bmp", "c6//./photo2.bmp", "c6"},
       "{c6/photo2.bmp} was given more than once: packed once"},
      {"a folder twice", {"c6", "c6/", "c6"}, "{c6} was given more than once: packed once"},
      {"a file and its folder, each twice",
       {"c6", "c6/other.bmp", "c6", "c6/other.bmp"},
       "these were given more than once, each packed once: {c6}, {c6/other.bmp}"},
      {"through a link of its name",
       {"c6", "links/photo2.bmp"},
       "{c6/photo2.bmp} was given more than once: packed once"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PictureRunFolder run;
    run.Picture("c6/photo2.bmp", 2, 2);
    run.Picture("c6/other.bmp", 3, 3);
    fs::create_directories(run.dir.path() / "links");
    std::error_code no_links;
    fs::create_symlink(run.Path("c6/photo2.bmp"), run.Path("links/photo2.bmp"), no_links);
    if (no_links) GTEST_SKIP() << "no symbolic links here";
    ASSERT_EQ(run.Run(c.inputs), kPicturesWritten) << run.err;
    EXPECT_EQ(run.err, "rgb565pack: note: " + run.Paths(c.note) + "\n");
    EXPECT_EQ(run.Output("names.txt"), "000 other.bmp\n001 photo2.bmp\n");
  }
  // However many times: one note, not a line a repetition.
  PictureRunFolder run;
  run.Picture("c6/photo2.bmp", 2, 2);
  ASSERT_EQ(run.Run(std::vector<std::string>(5000, "c6/photo2.bmp")), kPicturesWritten) << run.err;
  EXPECT_EQ(run.err, run.Paths("rgb565pack: note: {c6/photo2.bmp} was given more than once: "
                               "packed once\n"));
}

// 1001 pictures are refused from their count, before any is read.
TEST(PictureRunTest, AThousandPicturesAtMost) {
  PictureRunFolder run;
  run.Picture("many/0.bmp", 1, 1);
  for (unsigned n = 1; n <= 1000; ++n) {
    fs::copy_file(run.Path("many/0.bmp"), run.Path("many/" + std::to_string(n) + ".bmp"));
  }
  EXPECT_EQ(run.Run({"many"}), kExitFailed);
  EXPECT_EQ(run.err, run.Paths("rgb565pack: 1001 pictures: at most 1000 fit in TABLE.BIN; the "
                               "first left out would be {many/1000.bmp}\n"
                               "rgb565pack: nothing was written\n"));
  EXPECT_FALSE(fs::exists(run.dir.path() / "out"));
}

// A picture that fails while it is decoded is named, and so is every other
// that fails after it: they are still decoded, though nothing more is packed.
TEST(PictureRunTest, EveryPictureThatFailsToDecodeIsNamed) {
  PictureRunFolder run;
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) run.Picture(name, 300, 200);
  fs::create_directories(run.dir.path() / "out");
  WriteBytes(run.dir / "out/TABLE.BIN", "old table");
  // Each picture is opened for its header, then again to be decoded: the
  // fault strikes at the first open for decoding.
  struct CountingFileSystem : FileSystemWrapper {
    Status OpenForReading(const std::string& path, File* file, FileFacts* facts) override {
      opens += path.find("b.bmp") != std::string::npos;
      return FileSystemWrapper::OpenForReading(path, file, facts);
    }
    int opens = 0;
  } counting;
  PictureRunOptions elsewhere;
  elsewhere.output_folder = run.Path("counted");
  ASSERT_EQ(run.Run({"b.bmp"}, counting, nullptr, elsewhere), kPicturesWritten);
  FaultyFileSystem files;
  files.Add({Call::kOpenForReading, "b.bmp", EIO, counting.opens / 2});
  files.Add({Call::kOpenForReading, "d.bmp", EIO, counting.opens / 2});
  EXPECT_EQ(run.Run({"a.bmp", "b.bmp", "c.bmp", "d.bmp"}, files), kExitFailed);
  EXPECT_EQ(run.err, run.Paths("rgb565pack: cannot open {b.bmp}: Input/output error\n"
                               "rgb565pack: cannot open {d.bmp}: Input/output error\n"
                               "rgb565pack: the files in {out} were left as they were\n"));
  EXPECT_EQ(run.Output("TABLE.BIN"), "old table");
  EXPECT_EQ(testing::SortedNames(run.dir.path() / "out"),
            (std::vector<std::string>{".rgb565pack.lock", "TABLE.BIN"}));
}

// An interrupt stops the run; the old files stay.
TEST(PictureRunTest, AnInterruptLeavesTheOldFiles) {
  PictureRunFolder run;
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) run.Picture(name, 64, 64);
  fs::create_directories(run.dir.path() / "out");
  WriteBytes(run.dir / "out/TABLE.BIN", "old table");
  InterruptFlag interrupt;
  FaultyFileSystem files;
  files.Add({Call::kReadAt, "b.bmp", 0, 1, false, [&] { interrupt.Raise(SIGINT); }});
  EXPECT_EQ(run.Run({"a.bmp", "b.bmp", "c.bmp"}, files, &interrupt), kExitFailed);
  EXPECT_NE(run.err.find("rgb565pack: interrupted by "), std::string::npos) << run.err;
  EXPECT_EQ(run.Output("TABLE.BIN"), "old table");
  for (const std::string& name : testing::SortedNames(run.dir.path() / "out")) {
    EXPECT_TRUE(name == "TABLE.BIN" || name == ".rgb565pack.lock") << name;
  }
}

// The output folder is made when it is missing, not its parents; names.txt
// and pictures.h that would not change keep their date, so that a build does
// not recompile what includes pictures.h for nothing.
TEST(PictureRunTest, MakesTheFolderAndKeepsUnchangedNames) {
  PictureRunFolder run;
  run.Picture("a.bmp", 4, 4);
  PictureRunOptions options;
  // Every missing folder is made, parents first, as mkdir -p does; a file
  // where a folder should be is named.
  options.output_folder = run.Path("no/such/folder");
  EXPECT_EQ(run.Run({"a.bmp"}, RealFileSystem(), nullptr, options), kPicturesWritten) << run.err;
  EXPECT_TRUE(fs::is_regular_file(run.Path("no/such/folder/TABLE.BIN")));
  options.output_folder = run.Path("a.bmp/folder");
  EXPECT_EQ(run.Run({"a.bmp"}, RealFileSystem(), nullptr, options), kExitFailed);
  EXPECT_NE(run.err.find("cannot create"), std::string::npos) << run.err;

  ASSERT_EQ(run.Run({"a.bmp"}), kPicturesWritten) << run.err;
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const char* name : {"TABLE.BIN", "names.txt", "pictures.h"}) {
    fs::last_write_time(run.Path(std::string("out/") + name), long_ago);
  }
  ASSERT_EQ(run.Run({"a.bmp"}), kPicturesWritten) << run.err;
  EXPECT_GT(fs::last_write_time(run.Path("out/TABLE.BIN")), long_ago);
  EXPECT_EQ(fs::last_write_time(run.Path("out/names.txt")), long_ago);
  EXPECT_EQ(fs::last_write_time(run.Path("out/pictures.h")), long_ago);
  run.Picture("b.bmp", 4, 4);
  ASSERT_EQ(run.Run({"a.bmp", "b.bmp"}), kPicturesWritten) << run.err;
  EXPECT_GT(fs::last_write_time(run.Path("out/pictures.h")), long_ago);
}

}  // namespace
}  // namespace rgb565pack
