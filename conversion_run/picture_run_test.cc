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
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "bitmap_input/bmp_pixel_reader.h"
#include "conversion_run/conversion_run.h"
#include "files/path.h"
#include "picture_input/other_formats.h"
#include "picture_input/picture_reader.h"
#include "program/working_folder.h"
#include "testing/bmp_file_writer.h"
#include "testing/faulty_file_system.h"
#include "testing/png_file.h"
#include "testing/program_run.h"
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

// The first bytes of pictures that claim a size, all that picture mode reads
// of a picture before it packs: enough for its limits, which refuse a picture
// from its header, before anything is decoded.
std::string Little16(unsigned v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Little32(uint32_t v) { return Little16(v & 0xFFFF) + Little16(v >> 16); }
std::string Big32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}
std::string PngHead(uint32_t width, uint32_t height, bool interlaced = false) {
  return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + Big32(width) + Big32(height) +
         std::string("\x08\x06\0\0", 4) + static_cast<char>(interlaced) + "CRC!" +
         std::string("\0\0\0\0IDAT", 8);
}
// A 4:2:0 JPEG's frame header, and its first scan's: of all three
// components, or (progressive) of the first.
std::string JpegHead(unsigned width, unsigned height, unsigned frame_marker) {
  const bool progressive = frame_marker == 0xC2;
  return std::string("\xff\xd8\xff", 3) + static_cast<char>(frame_marker) +
         std::string("\0\x11\x08", 3) + static_cast<char>(height >> 8) + static_cast<char>(height) +
         static_cast<char>(width >> 8) + static_cast<char>(width) +
         std::string("\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 10) +
         (progressive ? std::string("\xff\xda\0\x08\x01\x01\0\0\x3f\0", 10)
                      : std::string("\xff\xda\0\x0c\x03\x01\0\x02\x11\x03\x11\0\x3f\0", 14));
}
std::string GifHead(unsigned width, unsigned height, bool interlaced) {
  return "GIF89a" + Little16(width) + Little16(height) + std::string(3, '\0') + "\x2c" +
         std::string(4, '\0') + Little16(width) + Little16(height) +
         static_cast<char>(interlaced ? 0x40 : 0);
}
std::string WebpHead(const char* chunk, const std::string& data) {
  return "RIFF" + Little32(static_cast<uint32_t>(12 + data.size())) + "WEBP" + chunk +
         Little32(static_cast<uint32_t>(data.size())) + data;
}
std::string LosslessWebpHead(unsigned width, unsigned height) {
  return WebpHead("VP8L",
                  std::string(1, 0x2f) + Little32((width - 1) | (height - 1) << 14) + "data");
}
std::string LossyWebpHead(unsigned width, unsigned height) {
  return WebpHead("VP8 ", std::string("\x10\x02\x00\x9d\x01\x2a", 6) + Little16(width) +
                              Little16(height) + "data");
}

// `err` with each line that `expected` gives as "PREFIX ..." cut to that,
// where it starts with PREFIX: the words of the build's decoder, which vary
// with the libraries it has.
std::string DecodersWordsLeftOut(const std::string& expected, const std::string& err) {
  const std::vector<std::string> wanted = testing::SplitLines(expected);
  std::vector<std::string> lines = testing::SplitLines(err);
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& want = i < wanted.size() ? wanted[i] : "";
    const size_t cut = want.size() >= 4 && want.ends_with(" ...") ? want.size() - 3 : 0;
    if (cut != 0 && lines[i].compare(0, cut, want, 0, cut) == 0) lines[i] = want;
    text += lines[i] + "\n";
  }
  return text;
}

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
    // "{x}" is the path of x in the run's folder; "{x} ..." a line that names
    // x in the decoder's words: a picture that passes its header is decoded
    // too, to be named in its turn if it fails (these are headers alone).
    std::string err;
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
      // The limits, from the headers: a side of 65535 fits, either way, and
      // one of 65536 does not, whatever the format and its interlacing.
      {"sides of 65535 and 65536",
       [](const PictureRunFolder& run) {
         WriteBytes(run.dir / "h65535.png", PngHead(1, 65535));
         WriteBytes(run.dir / "h65536.png", PngHead(1, 65536));
         WriteBytes(run.dir / "w65535.gif", GifHead(65535, 1, false));
         WriteBytes(run.dir / "w65536.bmp", "BM" + std::string(12, '\0') + Little32(40) +
                                                Little32(65536) + Little32(1) +
                                                std::string(28, '\0'));
       },
       {"h65535.png", "h65536.png", "w65535.gif", "w65536.bmp"},
       "rgb565pack: {h65535.png} ...\n"
       "rgb565pack: {h65536.png} is 1 x 65536 pixels: a picture can be at most 65535 on a side\n"
       "rgb565pack: {w65535.gif} ...\n"
       "rgb565pack: {w65536.bmp} is 65536 x 1 pixels: a picture can be at most 65535 on a side\n"},
      {"an interlaced PNG of 70000 x 70000, refused from its header",
       [](const PictureRunFolder& run) {
         WriteBytes(run.dir / "big.png", PngHead(70000, 70000, true));
       },
       {"big.png"},
       "rgb565pack: {big.png} is 70000 x 70000 pixels: a picture can be at most 65535 on a "
       "side\n"},
      // The last even start, 0xFFFFFFFE, takes a picture, which ends past 4
      // GiB - 1 (a warning, from the headers); 0x100000000 takes none. The
      // last picture of the first case is not one.
      {"a picture that starts at 0xFFFFFFFE",
       [](const PictureRunFolder& run) {
         WriteBytes(run.dir / "a.png", PngHead(65535, 32767));
         WriteBytes(run.dir / "b.png", PngHead(49151, 2));
         WriteBytes(run.dir / "c.png", PngHead(2, 2));
         WriteBytes(run.dir / "d.png", "not a picture");
       },
       {"a.png", "b.png", "c.png", "d.png"},
       "rgb565pack: warning: BMPDATA.BIN ends past byte 4294967295 (4 GiB - 1) from {c.png} on: "
       "32-bit readers, rgb565pack_reader among them, cannot read this pair\n"
       "rgb565pack: {a.png} ...\n"
       "rgb565pack: {b.png} ...\n"
       "rgb565pack: {c.png} ...\n"
       "rgb565pack: {d.png} is not a picture: it starts with 6E 6F 74 20 61 20 70 69 (\"not a "
       "pi\")\n"},
      {"a picture that would start at 0x100000000",
       [](const PictureRunFolder& run) {
         WriteBytes(run.dir / "a.png", PngHead(65535, 32767));
         WriteBytes(run.dir / "b.png", PngHead(49151, 2));
         WriteBytes(run.dir / "c.png", PngHead(1, 1));
         WriteBytes(run.dir / "d.png", PngHead(2, 2));
       },
       {"a.png", "b.png", "c.png", "d.png"},
       "rgb565pack: warning: BMPDATA.BIN ends past byte 4294967295 (4 GiB - 1) from {c.png} on: "
       "32-bit readers, rgb565pack_reader among them, cannot read this pair\n"
       "rgb565pack: {a.png} ...\n"
       "rgb565pack: {b.png} ...\n"
       "rgb565pack: {c.png} ...\n"
       "rgb565pack: cannot place {d.png}: its pixels would start at byte 4294967296 of "
       "BMPDATA.BIN, past the 4 GiB that TABLE.BIN's 32-bit offset can hold\n"},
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
    const std::string err = run.Paths(c.err) + "rgb565pack: nothing was written\n";
    EXPECT_EQ(DecodersWordsLeftOut(err, run.err), err);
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

#if defined(RGB565PACK_WITH_LIBPNG) && defined(RGB565PACK_WITH_LIBJPEG) && \
    defined(RGB565PACK_WITH_GIFLIB) && defined(RGB565PACK_WITH_LIBWEBP)
// A picture that its library must decode whole is refused from its header
// past what that would hold (picture_limits.h), with the way out; the same
// kind stored otherwise is read row by row, whatever its size. The files are
// headers alone: those not refused fail when decoded, named in their turn.
TEST(PictureRunTest, RefusesFromItsHeaderAPictureTooLargeToDecodeWhole) {
  PictureRunFolder run;
  WriteBytes(run.dir / "1.png", PngHead(12000, 12000, true));
  WriteBytes(run.dir / "2.png", PngHead(12000, 12000));
  WriteBytes(run.dir / "3.jpg", JpegHead(8000, 6000, 0xC2));
  WriteBytes(run.dir / "4.jpg", JpegHead(8000, 6000, 0xC0));
  WriteBytes(run.dir / "5.gif", GifHead(10000, 10000, true));
  WriteBytes(run.dir / "6.gif", GifHead(10000, 10000, false));
  WriteBytes(run.dir / "7.webp", LosslessWebpHead(16383, 16383));
  WriteBytes(run.dir / "8.webp", LossyWebpHead(4000, 3000));
  WriteBytes(run.dir / "9.webp", LossyWebpHead(2000, 2000));
  EXPECT_EQ(run.Run({"1.png", "2.png", "3.jpg", "4.jpg", "5.gif", "6.gif", "7.webp", "8.webp",
                     "9.webp", "z.png"}),
            kExitFailed);
  const std::string err =
      run.Paths(
          "rgb565pack: cannot open {z.png}: No such file or directory\n"
          "rgb565pack: {1.png} is an interlaced PNG of 12000 x 12000 (144.0 Mpx), larger than the "
          "10.5 Mpx that rgb565pack decodes whole: save it without interlacing\n"
          "rgb565pack: {2.png} ...\n"
          "rgb565pack: {3.jpg} is a progressive JPEG of 8000 x 6000 (48.0 Mpx), larger than the "
          "14.0 Mpx that rgb565pack decodes whole: save it as a baseline JPEG\n"
          "rgb565pack: {4.jpg} ...\n"
          "rgb565pack: {5.gif} is an interlaced GIF of 10000 x 10000 (100.0 Mpx), larger than the "
          "41.9 Mpx that rgb565pack decodes whole: save it without interlacing\n"
          "rgb565pack: {6.gif} ...\n"
          "rgb565pack: {7.webp} is a lossless WebP of 16383 x 16383 (268.4 Mpx), larger than the "
          "5.2 Mpx that rgb565pack decodes whole: save it as a PNG\n"
          "rgb565pack: {8.webp} is a WebP of 4000 x 3000 (12.0 Mpx), larger than the 10.5 Mpx that "
          "rgb565pack decodes whole: save it as a PNG, or as a baseline JPEG\n"
          "rgb565pack: {9.webp} ...\n") +
      "rgb565pack: nothing was written\n";
  EXPECT_EQ(DecodersWordsLeftOut(err, run.err), err);
}
#endif

#if defined(RGB565PACK_WITH_LIBPNG)
// Each picture is read once: its header from its first bytes, which its
// decoding does not read again, then the rest as it is decoded.
TEST(PictureRunTest, ReadsEachPictureOnce) {
  PictureRunFolder run;
  std::vector<testing::Rgba> pixels(300 * 20);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i].red = static_cast<uint8_t>(i * 7);
  testing::WritePngFile(run.dir / "a.png", 300, 20, pixels, false);  // 18 KB
  testing::WritePngFile(run.dir / "b.png", 30, 2, pixels, true);     // under 1 KiB
  struct CountingFileSystem : FileSystemWrapper {
    Status ReadAt(const File& file, uint64_t position, uint8_t* bytes, size_t count,
                  size_t* got) override {
      Status read = FileSystemWrapper::ReadAt(file, position, bytes, count, got);
      std::lock_guard<std::mutex> lock(mutex);
      read_bytes[NameOf(file.path())] += *got;
      return read;
    }
    std::mutex mutex;
    std::map<std::string, uint64_t> read_bytes;
  } counting;
  ASSERT_EQ(run.Run({"a.png", "b.png"}, counting), kPicturesWritten) << run.err;
  for (const char* name : {"a.png", "b.png"}) {
    EXPECT_EQ(counting.read_bytes[name], fs::file_size(run.dir / name)) << name;
  }
}
#endif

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

// Pictures too large to wait for the writer (3 x 1800 x 1700 bytes of
// prepared rows pass the 8 MiB budget) are written at their own places by
// the workers, the others in order: the same pair as a run that writes
// everything in order (a C source asks for that). A full disk under the
// writes at offsets fails the run once, with the advice, and keeps the old
// pair.
TEST(PictureRunTest, LargePicturesWrittenAtTheirPlacesGiveThePairInOrder) {
  PictureRunFolder run;
  const std::vector<std::string> names = {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"};
  for (const std::string& name : names) {
    const bool large = name == "b.bmp" || name == "d.bmp" || name == "e.bmp";
    run.Picture(name, large ? 1800 : 300, large ? 1700 : 7);
  }
  PictureRunOptions in_order;
  in_order.output_folder = run.Path("in_order");
  in_order.c_source = run.Path("in_order/pair.c");
  ASSERT_EQ(run.Run(names, RealFileSystem(), nullptr, in_order), kPicturesWritten) << run.err;
  ASSERT_EQ(run.Run(names), kPicturesWritten) << run.err;
  for (const char* file : {"BMPDATA.BIN", "TABLE.BIN"}) {
    EXPECT_EQ(run.Output(file), ReadBytes(run.Path(std::string("in_order/") + file))) << file;
  }
  WriteBytes(run.dir / "out/TABLE.BIN", "old table");
  FaultyFileSystem files;
  files.Add({Call::kWrite, "BMPDATA.BIN", ENOSPC, 20});
  EXPECT_EQ(run.Run(names, files), kExitFailed);
  const std::string said = "cannot write ";
  EXPECT_EQ(run.err.find(said), run.err.rfind(said)) << run.err;
  EXPECT_NE(run.err.find("No space left on device; the new files are written beside the old"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.Output("TABLE.BIN"), "old table");
}

// Where the file system refuses to lengthen a file or to write past its end
// (fusefat), the pair is written in order: the same bytes as the run that
// asks for that. A real failure still fails the run and keeps the old pair:
// the file system failing to lengthen the file, or a full disk under the
// writes in order.
TEST(PictureRunTest, AFileSystemWithoutGapsGetsThePairInOrder) {
  PictureRunFolder run;
  const std::vector<std::string> names = {"a.bmp", "b.bmp", "c.bmp"};
  for (const std::string& name : names) {
    const bool large = name != "a.bmp";  // 3 x 1800 x 1700 bytes pass the 8 MiB budget
    run.Picture(name, large ? 1800 : 300, large ? 1700 : 7);
  }
  PictureRunOptions in_order;
  in_order.output_folder = run.Path("in_order");
  in_order.c_source = run.Path("in_order/pair.c");
  ASSERT_EQ(run.Run(names, RealFileSystem(), nullptr, in_order), kPicturesWritten) << run.err;
  {
    FaultyFileSystem files;
    files.RefuseWritesPastEndOf(kPixelDataName);
    ASSERT_EQ(run.Run(names, files), kPicturesWritten) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* file : {"BMPDATA.BIN", "TABLE.BIN"}) {
      EXPECT_EQ(run.Output(file), ReadBytes(run.Path(std::string("in_order/") + file))) << file;
    }
  }
  const struct {
    FaultyFileSystem::Fault fault;
    bool refusing;  // the file system refuses writes past the end, besides
    const char* said;
  } cases[] = {
      {{Call::kLengthen, kPixelDataName, EIO}, false, "Input/output error\n"},
      {{Call::kWrite, kPixelDataName, ENOSPC, 20},
       true,
       "No space left on device; the new files are written beside the old"},
  };
  for (const auto& c : cases) {
    WriteBytes(run.dir / "out/TABLE.BIN", "old table");
    FaultyFileSystem files;
    if (c.refusing) files.RefuseWritesPastEndOf(kPixelDataName);
    files.Add(c.fault);
    EXPECT_EQ(run.Run(names, files), kExitFailed) << c.said;
    EXPECT_TRUE(
        run.err.starts_with(run.Paths("rgb565pack: cannot write {out/BMPDATA.BIN}: ") + c.said))
        << run.err;
    EXPECT_EQ(run.Output("TABLE.BIN"), "old table");
  }
}

// A write that fails ends the run at once: the pictures after it are not
// decoded to be named, since the disk, not they, must change.
TEST(PictureRunTest, AFailedWriteEndsTheRun) {
  PictureRunFolder run;
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) run.Picture(name, 400, 400);  // 320 KB each
  FaultyFileSystem files;
  files.Add({Call::kWrite, kPixelDataName, ENOSPC});
  files.Add({Call::kOpenForReading, "c.bmp", EIO, 1});  // its decoding, not its header
  EXPECT_EQ(run.Run({"a.bmp", "b.bmp", "c.bmp"}, files), kExitFailed);
  EXPECT_NE(run.err.find(kPixelDataName), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("c.bmp"), std::string::npos) << run.err;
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

// Pictures with soft edges over a background that may be a transparent key
// get the note on the halo; over the default background, with hard edges or
// without soft edges, none.
TEST(PictureRunTest, SaysWhereSoftEdgesShowAHalo) {
  if (PictureDecoders().find("PNG") == std::string::npos) GTEST_SKIP() << "reads no PNG";
  PictureRunFolder run;
  // A soft edge (alpha 100) beside opaque and transparent pixels; and a
  // picture of opaque and transparent pixels alone.
  testing::WritePngFile(run.Path("soft.png"), 3, 1, {{9, 9, 9, 255}, {9, 9, 9, 100}, {0, 0, 0, 0}},
                        true);
  testing::WritePngFile(run.Path("soft2.png"), 1, 1, {{9, 9, 9, 1}}, true);
  testing::WritePngFile(run.Path("hard.png"), 2, 1, {{9, 9, 9, 255}, {0, 0, 0, 0}}, true);
  const Rgb magenta = {255, 0, 255};
  const std::string note =
      " soft edges, blended toward the background #ff00ff: where the device skips that colour "
      "as a transparent key, they show a halo of it; --hard-edges keeps every pixel its own "
      "colour or exactly the background\n";
  const struct {
    const char* what;
    std::vector<std::string> pictures;
    PrepOptions prep;
    std::string err;
  } cases[] = {
      {"soft over magenta",
       {"soft.png", "hard.png"},
       {magenta},
       "rgb565pack: note: 1 picture has" + note},
      {"two", {"soft.png", "soft2.png"}, {magenta}, "rgb565pack: note: 2 pictures have" + note},
      {"over the default background", {"soft.png"}, {}, ""},
      {"with hard edges", {"soft.png"}, {magenta, Dither::kNone, kDefaultHardEdgeThreshold}, ""},
      {"no soft edges", {"hard.png"}, {magenta}, ""},
  };
  for (const auto& c : cases) {
    PictureRunOptions options;
    options.prep = c.prep;
    options.quiet = true;
    EXPECT_EQ(run.Run(c.pictures, RealFileSystem(), nullptr, options), kPicturesWritten) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
  }
}

}  // namespace
}  // namespace rgb565pack
