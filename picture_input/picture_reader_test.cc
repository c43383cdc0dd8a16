// The picture reader on the fixtures (fixtures/, made by make_fixtures.py):
// every format's pixels against what Chromium gives for the same file
// (fixtures/chromium_pixels.txt, written by chromium_pixels.mjs), exact where
// the format is exact and within a measured bound where decoders may round
// differently; then the failures: files cut short, reads that fail midway,
// no memory, and formats that this build has no decoder for.
#include "picture_input/picture_reader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "picture_input/format_decoders.h"
#include "picture_input/picture_ends.h"
#include "testing/faulty_file_system.h"
#include "testing/png_file.h"
#include "testing/test_files.h"

#if defined(RGB565PACK_WITH_LIBJPEG)
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <cstdio>
#endif

namespace rgb565pack {
namespace {

using testing::FaultyFileSystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Call = FaultyFileSystem::Call;

const std::string kFixtures = RGB565PACK_PICTURE_FIXTURES;

std::string Fixture(const std::string& name) { return kFixtures + "/" + name; }

struct Pixels {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// chromium_pixels.txt: "NAME WIDTH HEIGHT HEX" a line.
const std::map<std::string, Pixels>& ChromiumPixels() {
  static const std::map<std::string, Pixels> pixels = [] {
    std::map<std::string, Pixels> read;
    std::istringstream lines(ReadBytes(Fixture("chromium_pixels.txt")));
    std::string name, hex;
    Pixels picture;
    while (lines >> name >> picture.width >> picture.height >> hex) {
      picture.rgba.clear();
      for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        picture.rgba.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      }
      read[name] = picture;
    }
    return read;
  }();
  return pixels;
}

Status Decode(FileSystem& files, const std::string& path, Pixels* pixels) {
  std::unique_ptr<PictureReader> reader;
  Status opened = OpenPicture(files, path, &reader);
  if (!opened.ok()) return opened;
  pixels->width = reader->width();
  pixels->height = reader->height();
  pixels->rgba.assign(size_t{4} * reader->width() * reader->height(), 0);
  for (uint32_t y = 0; y < reader->height(); ++y) {
    Status row = reader->ReadRow(pixels->rgba.data() + size_t{4} * reader->width() * y);
    if (!row.ok()) return row;
  }
  return Status::Ok();
}

// The largest difference of a component; a wholly transparent pixel shows the
// background whatever its colour, so only its alpha counts.
int LargestDifference(const Pixels& a, const Pixels& b) {
  int largest = 0;
  for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
    const bool transparent = a.rgba[i + 3] == 0 && b.rgba[i + 3] == 0;
    for (size_t c = transparent ? 3 : 0; c < 4; ++c) {
      largest = std::max(largest, std::abs(a.rgba[i + c] - b.rgba[i + c]));
    }
  }
  return largest;
}

// Which decoder this build has for a fixture, as the table of decoders
// (format_decoders.h) gives it.
using Decoder = DecoderKind;
Decoder For(const std::string& name) {
  for (const FormatDecoder& row : FormatDecoders()) {
    std::string prefix = PictureFormatName(row.format);
    for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.starts_with(prefix + "_")) return DecoderFor(row.format, name == "bmp_served.bmp");
  }
  ADD_FAILURE() << name << " is of no format in the table";
  return Decoder::kNone;
}

PictureFormat PictureFormatOf(const std::string& name) {
  if (name.starts_with("png_")) return PictureFormat::kPng;
  if (name.starts_with("jpeg_")) return PictureFormat::kJpeg;
  if (name.starts_with("gif_")) return PictureFormat::kGif;
  if (name.starts_with("webp_")) return PictureFormat::kWebp;
  return PictureFormat::kBmp;
}

// Each fixture's pixels against Chromium's. With the libraries (libpng,
// libjpeg-turbo set up as Chromium sets it up, giflib, libwebp), every one is
// exact, JPEG and lossy WebP included: the largest difference measured on
// these files is 0. stb_image (Windows) is exact on PNG, GIF and BMP; it
// decodes JPEG with its own IDCT, upsampling and colour conversion: 1 or 2
// levels apart, and up to 93 in the last column of a 4:2:2 picture of odd
// width, where libjpeg-turbo's upsampler reads the padding column and stb's
// repeats the last chroma sample. stb_image refuses a GIF whose first frame
// reaches past its screen, which Chromium draws on a grown screen.
TEST(PictureReaderTest, DecodesAsChromiumDoes) {
  const struct {
    const char* name;
    int library_bound;  // the largest difference allowed with the library
    int stb_bound;      // with stb_image; -1 where stb_image refuses the file
  } fixtures[] = {
      {"png_rgb8.png", 0, 0},          {"png_rgba8.png", 0, 0},
      {"png_grey1.png", 0, 0},         {"png_grey4.png", 0, 0},
      {"png_grey8_trns.png", 0, 0},    {"png_grey_alpha8.png", 0, 0},
      {"png_palette4_trns.png", 0, 0}, {"png_palette8.png", 0, 0},
      {"png_rgb16.png", 0, 0},         {"png_rgba16.png", 0, 0},
      {"png_grey16.png", 0, 0},        {"png_rgb_trns.png", 0, 0},
      {"png_interlaced.png", 0, 0},    {"png_exif6.png", 0, 0},
      {"jpeg_420.jpg", 0, 2},          {"jpeg_422.jpg", 0, 93},
      {"jpeg_444.jpg", 0, 1},          {"jpeg_grey.jpg", 0, 1},
      {"jpeg_progressive.jpg", 0, 2},  {"jpeg_cmyk.jpg", 0, 2},
      {"jpeg_ycck.jpg", 0, 2},         {"jpeg_orientation2.jpg", 0, 2},
      {"jpeg_orientation3.jpg", 0, 2}, {"jpeg_orientation4.jpg", 0, 2},
      {"jpeg_orientation5.jpg", 0, 2}, {"jpeg_orientation6.jpg", 0, 2},
      {"jpeg_orientation7.jpg", 0, 2}, {"jpeg_orientation8.jpg", 0, 2},
      {"gif_basic.gif", 0, 0},         {"gif_transparent.gif", 0, 0},
      {"gif_interlaced.gif", 0, 0},    {"gif_offset.gif", 0, 0},
      {"gif_grown.gif", 0, -1},        {"gif_animated.gif", 0, 0},
      {"webp_lossless.webp", 0, 0},    {"webp_lossless_alpha.webp", 0, 0},
      {"webp_lossy.webp", 0, 0},       {"webp_lossy_alpha.webp", 0, 0},
      {"webp_animated.webp", 0, 0},    {"bmp_served.bmp", 0, 0},
      {"bmp_palette8.bmp", 0, 0},      {"bmp_v4.bmp", 0, 0},
  };
  for (const auto& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    const Pixels& chromium = ChromiumPixels().at(fixture.name);
    Pixels ours;
    const Status decoded = Decode(RealFileSystem(), Fixture(fixture.name), &ours);
    const Decoder decoder = For(fixture.name);
    if (decoder == Decoder::kNone || (decoder == Decoder::kStbImage && fixture.stb_bound < 0)) {
      EXPECT_FALSE(decoded.ok());
      EXPECT_NE(decoded.message().find(fixture.name), std::string::npos) << decoded.message();
      if (decoder == Decoder::kNone) {
        EXPECT_NE(decoded.message().find("built without"), std::string::npos) << decoded.message();
      }
      continue;
    }
    ASSERT_TRUE(decoded.ok()) << decoded.message();
    EXPECT_EQ(ours.width, chromium.width);
    EXPECT_EQ(ours.height, chromium.height);
    const int bound = decoder == Decoder::kStbImage ? fixture.stb_bound : fixture.library_bound;
    EXPECT_LE(LargestDifference(ours, chromium), bound);
  }
}

// A file cut anywhere in its data is refused as cut short, by name, by every
// decoder; no row comes after the failure.
TEST(PictureReaderTest, RefusesFilesCutShort) {
  TempDir dir;
  for (const char* name : {"png_rgb8.png", "png_interlaced.png", "jpeg_420.jpg",
                           "jpeg_progressive.jpg", "jpeg_orientation6.jpg", "gif_basic.gif",
                           "webp_lossy.webp", "webp_lossless.webp", "bmp_served.bmp"}) {
    if (For(name) == Decoder::kNone) continue;
    SCOPED_TRACE(name);
    const std::string whole = ReadBytes(Fixture(name));
    const std::string cut = dir / name;
    WriteBytes(cut, whole.substr(0, whole.size() * 2 / 3));
    Pixels pixels;
    const Status decoded = Decode(RealFileSystem(), cut, &pixels);
    EXPECT_TRUE(decoded.IsInconsistent()) << decoded.message();
    EXPECT_NE(decoded.message().find(name), std::string::npos) << decoded.message();
    EXPECT_NE(decoded.message().find("cut short"), std::string::npos) << decoded.message();
  }
}

// A row-by-row decode that keeps one row: for pictures whose header claims
// more than a test can hold. Gives the first failure; `*rows` those read.
Status DecodeRows(FileSystem& files, const std::string& path, uint32_t* rows) {
  *rows = 0;
  std::unique_ptr<PictureReader> reader;
  if (Status opened = OpenPicture(files, path, &reader); !opened.ok()) return opened;
  std::vector<uint8_t> row(size_t{4} * reader->width());
  for (; *rows < reader->height(); ++*rows) {
    if (Status read = reader->ReadRow(row.data()); !read.ok()) return read;
  }
  return Status::Ok();
}

// Where a PNG's chunk of `type` starts (its length), or npos.
size_t ChunkAt(const std::string& png, const char* type) {
  for (size_t at = 8; at + 12 <= png.size();) {
    if (png.compare(at + 4, 4, type) == 0) return at;
    const auto byte = [&](size_t i) { return uint32_t{static_cast<uint8_t>(png[at + i])}; };
    at += 12 + (byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
  }
  return std::string::npos;
}

// Where a JPEG's entropy-coded data of its first scan starts.
size_t FirstScanData(const std::string& jpeg) {
  const size_t sos = jpeg.find("\xFF\xDA");
  return sos + 2 + (size_t{static_cast<uint8_t>(jpeg[sos + 2])} << 8) +
         static_cast<uint8_t>(jpeg[sos + 3]);
}

// Where a GIF's first frame's first data sub-block starts (its size byte).
size_t FirstFrameData(const std::string& gif) {
  const auto at = [&](size_t i) { return size_t{static_cast<uint8_t>(gif[i])}; };
  size_t i = 13 + (at(10) & 0x80 ? size_t{3} << ((at(10) & 7) + 1) : 0);
  while (at(i) == 0x21) {  // extensions, up to their empty sub-block
    for (i += 2; at(i) != 0; i += 1 + at(i)) {
    }
    ++i;
  }
  return i + 10 + (at(i + 9) & 0x80 ? size_t{3} << ((at(i + 9) & 7) + 1) : 0) + 1;
}

// Pictures that end early or are wrong, made from the fixtures: each refused
// with its name, as cut short where its data ends early and as not valid
// where it is wrong, by the libraries and by stb_image; never drawn with
// made-up rows. A header that claims 65500 x 65500 over a 13 x 9 scan fails
// at its first row missing, before the rows of the whole picture. And the
// structure check (picture_ends.h) that stb_image and the page rely on.
TEST(PictureReaderTest, RefusesPicturesThatEndEarlyOrAreWrong) {
  using Edit = std::function<void(std::string&)>;
  const auto drop_tail = [](size_t count) {
    return [count](std::string& bytes) { bytes.resize(bytes.size() - count); };
  };
  const struct {
    const char* name;
    const char* change;
    Edit edit;
    const char* library;  // what the message holds; "" where it is decoded
    const char* stb;      // the same with stb_image
    bool ends_early;      // by its structure
  } cases[] = {
      {"png_rgb8.png", "its IEND dropped", drop_tail(12), "cut short", "cut short", true},
      {"png_interlaced.png", "its IEND dropped", drop_tail(12), "cut short", "cut short", true},
      {"png_rgb8.png", "its IDAT cut in half, with its length and CRC",
       [](std::string& png) {
         const size_t at = ChunkAt(png, "IDAT");
         const std::string data = png.substr(at + 8, ChunkAt(png, "IEND") - at - 12);
         std::string chunk;
         testing::png_detail::PutChunk(chunk, "IDAT", data.substr(0, data.size() / 2));
         png.replace(at, data.size() + 12, chunk);
       },
       "cut short: its PNG image data ends before its last row", "not a valid PNG", false},
      {"png_rgb8.png", "a wrong IDAT CRC",
       [](std::string& png) { png[ChunkAt(png, "IEND") - 1] ^= 1; },
       "not a valid PNG: IDAT: CRC error (libpng)", "", false},
      {"png_rgb8.png", "a tEXt chunk with a wrong CRC",
       [](std::string& png) {
         std::string chunk;
         testing::png_detail::PutChunk(chunk, "tEXt", std::string("a\0b", 3));
         chunk.back() ^= 1;
         png.insert(ChunkAt(png, "IDAT"), chunk);
       },
       "not a valid PNG: tEXt: CRC error (libpng)", "", false},
      {"jpeg_444.jpg", "half its scan data dropped, EOI kept",
       [](std::string& jpeg) {
         const size_t scan = FirstScanData(jpeg), end = jpeg.rfind("\xFF\xD9");
         jpeg.erase(scan + (end - scan) / 2, end - scan - (end - scan) / 2);
       },
       "cut short: its JPEG data stops in the middle of a scan", "", false},
      {"jpeg_444.jpg", "its EOI dropped", drop_tail(2), "cut short", "cut short", true},
      {"jpeg_progressive.jpg", "its EOI dropped", drop_tail(2), "cut short", "cut short", true},
      {"jpeg_444.jpg", "a header that claims 65500 x 65500",
       [](std::string& jpeg) { jpeg.replace(jpeg.find("\xFF\xC0") + 5, 4, "\xFF\xDC\xFF\xDC"); },
       "cut short: its JPEG data stops in the middle of a scan", "that rgb565pack decodes whole",
       false},
      {"jpeg_444.jpg", "a Huffman table whose counts pass 256",
       [](std::string& jpeg) { jpeg.replace(jpeg.find("\xFF\xC4") + 5, 16, 16, '\xFF'); },
       "not a valid JPEG: Bogus Huffman table definition (libjpeg)", "not a valid JPEG", false},
      {"jpeg_444.jpg", "bytes before its EOI",
       [](std::string& jpeg) { jpeg.insert(jpeg.size() - 2, "\x01\x02\x03"); },
       // How many of them libjpeg counts depends on its bit buffer's width.
       "extraneous bytes before marker 0xd9 (libjpeg)", "", false},
      {"gif_basic.gif", "its frame's data cut in half, its blocks closed",
       [](std::string& gif) {
         const size_t at = FirstFrameData(gif);
         const size_t half = static_cast<uint8_t>(gif[at]) / 2;
         gif = gif.substr(0, at) + static_cast<char>(half) + gif.substr(at + 1, half) +
               std::string("\0\x3B", 2);
       },
       "not a valid GIF", "", false},
      {"webp_lossy.webp", "its VP8 data cut, with its sizes",
       [](std::string& webp) {
         webp.resize(webp.size() - 40);
         const auto put = [&](size_t at, size_t value) {
           for (int i = 0; i < 4; ++i) webp[at + i] = static_cast<char>(value >> (8 * i));
         };
         put(4, webp.size() - 8);
         put(16, webp.size() - 20);
       },
       "cut short", "", false},
      {"webp_lossless.webp", "its VP8L data overwritten",
       [](std::string& webp) { webp.replace(40, 40, 40, '\xFF'); }, "not a valid WebP", "", false},
      {"webp_animated.webp", "cut at two thirds",
       [](std::string& webp) { webp.resize(webp.size() * 2 / 3); }, "cut short", "", false},
  };
  TempDir dir;
  for (const auto& picture : cases) {
    SCOPED_TRACE(std::string(picture.name) + ", " + picture.change);
    std::string bytes = ReadBytes(Fixture(picture.name));
    picture.edit(bytes);
    EXPECT_EQ(EndsEarly(PictureFormatOf(picture.name),
                        reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              picture.ends_early);
    const Decoder decoder = For(picture.name);
    if (decoder == Decoder::kNone) continue;
    const std::string path = dir / ("changed_" + std::string(picture.name));
    WriteBytes(path, bytes);
    uint32_t rows = 0;
    const Status decoded = DecodeRows(RealFileSystem(), path, &rows);
    const std::string expected = decoder == Decoder::kStbImage ? picture.stb : picture.library;
    if (expected.empty()) {
      EXPECT_TRUE(decoded.ok()) << decoded.message();
      continue;
    }
    EXPECT_FALSE(decoded.ok());
    EXPECT_NE(decoded.message().find(path), std::string::npos) << decoded.message();
    EXPECT_NE(decoded.message().find(expected), std::string::npos) << decoded.message();
    EXPECT_LT(rows, 16u);
  }
}

#if defined(RGB565PACK_WITH_LIBJPEG)
// A 16 x 16 grey progressive JPEG of `scans` scans (64 to 127), written by
// libjpeg: a DC scan, then one AC scan for each coefficient, or two (a first
// pass and its refinement) for as many coefficients as it takes.
std::string GreyJpegOfScans(int scans) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = 16;
  info.image_height = 16;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  std::vector<jpeg_scan_info> script = {{1, {0}, 0, 0, 0, 0}};
  for (int k = 1; k <= 63; ++k) {
    if (k <= scans - 64) {
      script.push_back({1, {0}, k, k, 0, 1});
      script.push_back({1, {0}, k, k, 1, 0});
    } else {
      script.push_back({1, {0}, k, k, 0, 0});
    }
  }
  info.scan_info = script.data();
  info.num_scans = static_cast<int>(script.size());
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(16);
  for (JDIMENSION y = 0; y < 16; ++y) {
    for (JDIMENSION x = 0; x < 16; ++x) row[x] = static_cast<JSAMPLE>(x * 13 + y * 7);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}
#endif

// libjpeg-turbo gives up, as Chromium does, on a JPEG of 100 scans or more.
TEST(PictureReaderTest, RefusesOneHundredScans) {
#if defined(RGB565PACK_WITH_LIBJPEG)
  TempDir dir;
  for (const int scans : {99, 100}) {
    SCOPED_TRACE(std::to_string(scans) + " scans");
    const std::string path = dir / (std::to_string(scans) + ".jpg");
    WriteBytes(path, GreyJpegOfScans(scans));
    Pixels pixels;
    const Status decoded = Decode(RealFileSystem(), path, &pixels);
    if (scans < 100) {
      EXPECT_TRUE(decoded.ok()) << decoded.message();
    } else {
      EXPECT_EQ(decoded.message(), path + " is not a valid JPEG: 100 scans or more (libjpeg)");
    }
  }
#endif
}

// Counts the reads of files: how many a whole decode takes.
class CountingFileSystem final : public FileSystemWrapper {
 public:
  Status ReadAt(const File& file, uint64_t position, uint8_t* bytes, size_t count,
                size_t* got) override {
    ++reads;
    return FileSystemWrapper::ReadAt(file, position, bytes, count, got);
  }
  int reads = 0;
};

// A read that fails, or that runs out of memory, at any of the reads that a
// whole decode takes is the reader's failure, with the file system's words;
// nothing is thrown.
TEST(PictureReaderTest, GivesReadFailures) {
  for (const char* name :
       {"png_rgb8.png", "png_interlaced.png", "jpeg_420.jpg", "jpeg_cmyk.jpg", "gif_interlaced.gif",
        "webp_lossy_alpha.webp", "bmp_served.bmp", "bmp_v4.bmp"}) {
    if (For(name) == Decoder::kNone) continue;
    CountingFileSystem counted;
    Pixels pixels;
    ASSERT_TRUE(Decode(counted, Fixture(name), &pixels).ok()) << name;
    // The header's read, which takes in the whole of a file under 1 KiB
    // (decoding reads none of it again), and any of the decoder's.
    EXPECT_GE(counted.reads, 1) << name;
    for (int passes = 0; passes < counted.reads; ++passes) {
      for (bool out_of_memory : {false, true}) {
        SCOPED_TRACE(std::string(name) + " after " + std::to_string(passes) + " reads" +
                     (out_of_memory ? ", no memory" : ""));
        FaultyFileSystem files;
        files.Add({.call = Call::kReadAt,
                   .path_part = name,
                   .error = EIO,
                   .passes = passes,
                   .out_of_memory = out_of_memory});
        const Status decoded = Decode(files, Fixture(name), &pixels);
        EXPECT_TRUE(decoded.IsIoError()) << decoded.message();
        EXPECT_NE(decoded.message().find(name), std::string::npos) << decoded.message();
        if (!out_of_memory) {
          EXPECT_NE(decoded.message().find(std::strerror(EIO)), std::string::npos)
              << decoded.message();
        }
      }
    }
  }
}

// A read that fails midway through a picture's rows fails that row, and
// every row after it: a PNG of 300 x 300 stored without compression, read in
// blocks as the rows are asked for.
TEST(PictureReaderTest, FailsMidwayThroughRows) {
#if defined(RGB565PACK_WITH_LIBPNG)
  TempDir dir;
  const std::string path = dir / "large.png";
  std::vector<testing::Rgba> pixels(300 * 300, testing::Rgba{10, 20, 30, 255});
  testing::WritePngFile(path, 300, 300, pixels, false);
  for (bool out_of_memory : {false, true}) {
    FaultyFileSystem files;
    files.Add({.call = Call::kReadAt,
               .path_part = "large.png",
               .error = EIO,
               .passes = 3,
               .out_of_memory = out_of_memory});
    std::unique_ptr<PictureReader> reader;
    ASSERT_TRUE(OpenPicture(files, path, &reader).ok());
    std::vector<uint8_t> row(4 * 300);
    uint32_t y = 0;
    Status read;
    while (y < 300 && (read = reader->ReadRow(row.data())).ok()) ++y;
    EXPECT_GT(y, 0u);
    EXPECT_LT(y, 300u);
    EXPECT_TRUE(read.IsIoError()) << read.message();
    EXPECT_NE(read.message().find("large.png"), std::string::npos) << read.message();
    EXPECT_EQ(reader->ReadRow(row.data()).message(), read.message());
  }
#endif
}

// The header's failures come first, before any decoder; a missing file is
// the file system's NotFound.
TEST(PictureReaderTest, GivesHeaderAndOpenFailures) {
  TempDir dir;
  WriteBytes(dir / "empty.png", "");
  WriteBytes(dir / "hello.png", "hello");
  std::unique_ptr<PictureReader> reader;
  EXPECT_EQ(OpenPicture(RealFileSystem(), dir / "empty.png", &reader).message(),
            dir / "empty.png" + " is empty");
  EXPECT_EQ(OpenPicture(RealFileSystem(), dir / "hello.png", &reader).message(),
            dir / "hello.png" + " is not a picture: it starts with 68 65 6C 6C 6F (\"hello\")");
  EXPECT_TRUE(OpenPicture(RealFileSystem(), dir / "missing.png", &reader).IsNotFound());
  EXPECT_EQ(reader, nullptr);
}

// --version lists what this build reads, and with what.
TEST(PictureReaderTest, ListsItsDecoders) {
  const std::string decoders = PictureDecoders();
  EXPECT_NE(decoders.find("BMP"), std::string::npos) << decoders;
  if (DecoderFor(PictureFormat::kPng, false) == Decoder::kLibrary) {
    EXPECT_NE(decoders.find("PNG (libpng 1."), std::string::npos) << decoders;
  }
  if (DecoderFor(PictureFormat::kWebp, false) == Decoder::kLibrary) {
    EXPECT_NE(decoders.find("WebP (libwebp "), std::string::npos) << decoders;
  } else {
    EXPECT_EQ(decoders.find("WebP"), std::string::npos) << decoders;
  }
}

}  // namespace
}  // namespace rgb565pack
