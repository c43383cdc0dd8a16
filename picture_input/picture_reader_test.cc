// The picture reader on the fixtures (fixtures/, made by make_fixtures.py):
// every format's pixels against what Chromium gives for the same file
// (fixtures/chromium_pixels.txt, written by chromium_pixels.mjs), exact where
// the format is exact and within a measured bound where decoders may round
// differently; then the failures: files cut short, reads that fail midway,
// no memory, and formats that this build has no decoder for.
#include "picture_input/picture_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/faulty_file_system.h"
#include "testing/png_file.h"
#include "testing/test_files.h"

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

// Which decoder this build has for a fixture's format.
enum class Decoder { kLibrary, kStb, kNone, kOwn };
Decoder For(const std::string& name) {
  const auto pick = [](bool library) {
#if defined(RGB565PACK_WITH_STB_IMAGE)
    return library ? Decoder::kLibrary : Decoder::kStb;
#else
    return library ? Decoder::kLibrary : Decoder::kNone;
#endif
  };
  [[maybe_unused]] constexpr bool kNo = false;
  if (name.starts_with("png_")) {
#if defined(RGB565PACK_WITH_LIBPNG)
    return pick(true);
#else
    return pick(kNo);
#endif
  }
  if (name.starts_with("jpeg_")) {
#if defined(RGB565PACK_WITH_LIBJPEG)
    return pick(true);
#else
    return pick(kNo);
#endif
  }
  if (name.starts_with("gif_")) {
#if defined(RGB565PACK_WITH_GIFLIB)
    return pick(true);
#else
    return pick(kNo);
#endif
  }
  if (name.starts_with("webp_")) {
#if defined(RGB565PACK_WITH_LIBWEBP)
    return Decoder::kLibrary;
#else
    return Decoder::kNone;
#endif
  }
  if (name == "bmp_served.bmp") return Decoder::kOwn;
  return pick(kNo);  // BMP of other layouts: stb_image only
}

#if defined(_WIN32)
constexpr bool kOnWindows = true;  // where Debian's packages do not apply
#else
constexpr bool kOnWindows = false;
#endif

// The Debian package that adds the decoder of fixture `name`, which a build
// without it names when it refuses the file.
std::string PackageFor(const std::string& name) {
  if (name.starts_with("png_")) return "libpng-dev";
  if (name.starts_with("jpeg_")) return "libjpeg62-turbo-dev";
  if (name.starts_with("gif_")) return "libgif-dev";
  if (name.starts_with("webp_")) return "libwebp-dev";
  return "libstb-dev";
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
      {"png_rgb8.png", 0, 0},
      {"png_rgba8.png", 0, 0},
      {"png_grey1.png", 0, 0},
      {"png_grey4.png", 0, 0},
      {"png_grey8_trns.png", 0, 0},
      {"png_grey_alpha8.png", 0, 0},
      {"png_palette4_trns.png", 0, 0},
      {"png_palette8.png", 0, 0},
      {"png_rgb16.png", 0, 0},
      {"png_rgba16.png", 0, 0},
      {"png_grey16.png", 0, 0},
      {"png_rgb_trns.png", 0, 0},
      {"png_interlaced.png", 0, 0},
      {"png_exif6.png", 0, 0},
      {"jpeg_420.jpg", 0, 2},
      {"jpeg_422.jpg", 0, 93},
      {"jpeg_444.jpg", 0, 1},
      {"jpeg_grey.jpg", 0, 1},
      {"jpeg_progressive.jpg", 0, 2},
      {"jpeg_cmyk.jpg", 0, 2},
      {"jpeg_ycck.jpg", 0, 2},
      {"jpeg_orientation2.jpg", 0, 2},
      {"jpeg_orientation3.jpg", 0, 2},
      {"jpeg_orientation4.jpg", 0, 2},
      {"jpeg_orientation5.jpg", 0, 2},
      {"jpeg_orientation6.jpg", 0, 2},
      {"jpeg_orientation7.jpg", 0, 2},
      {"jpeg_orientation8.jpg", 0, 2},
      {"gif_basic.gif", 0, 0},
      {"gif_transparent.gif", 0, 0},
      {"gif_interlaced.gif", 0, 0},
      {"gif_offset.gif", 0, 0},
      {"gif_grown.gif", 0, -1},
      {"gif_animated.gif", 0, 0},
      {"webp_lossless.webp", 0, 0},
      {"webp_lossless_alpha.webp", 0, 0},
      {"webp_lossy.webp", 0, 0},
      {"webp_lossy_alpha.webp", 0, 0},
      {"webp_animated.webp", 0, 0},
      {"bmp_served.bmp", 0, 0},
      {"bmp_palette8.bmp", 0, 0},
      {"bmp_v4.bmp", 0, 0},
  };
  for (const auto& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    const Pixels& chromium = ChromiumPixels().at(fixture.name);
    Pixels ours;
    const Status decoded = Decode(RealFileSystem(), Fixture(fixture.name), &ours);
    const Decoder decoder = For(fixture.name);
    if (decoder == Decoder::kNone || (decoder == Decoder::kStb && fixture.stb_bound < 0)) {
      EXPECT_FALSE(decoded.ok());
      EXPECT_NE(decoded.message().find(fixture.name), std::string::npos) << decoded.message();
      if (decoder == Decoder::kNone) {
        EXPECT_NE(decoded.message().find("built without"), std::string::npos) << decoded.message();
        if (!kOnWindows) {
          EXPECT_NE(decoded.message().find("Debian's " + PackageFor(fixture.name) + " installed"),
                    std::string::npos)
              << decoded.message();
        }
      }
      continue;
    }
    ASSERT_TRUE(decoded.ok()) << decoded.message();
    EXPECT_EQ(ours.width, chromium.width);
    EXPECT_EQ(ours.height, chromium.height);
    const int bound = decoder == Decoder::kStb ? fixture.stb_bound : fixture.library_bound;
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

// A read that fails midway, or that runs out of memory, is the reader's
// failure, with the file system's words; nothing is thrown.
TEST(PictureReaderTest, GivesReadFailures) {
  for (const char* name :
       {"png_rgb8.png", "png_interlaced.png", "jpeg_420.jpg", "jpeg_cmyk.jpg", "gif_interlaced.gif",
        "webp_lossy_alpha.webp", "bmp_served.bmp", "bmp_v4.bmp"}) {
    if (For(name) == Decoder::kNone) continue;
    for (int passes : {0, 1, 2}) {
      for (bool out_of_memory : {false, true}) {
        SCOPED_TRACE(std::string(name) + " after " + std::to_string(passes) + " reads" +
                     (out_of_memory ? ", no memory" : ""));
        FaultyFileSystem files;
        files.Add({.call = Call::kReadAt,
                   .path_part = name,
                   .error = EIO,
                   .passes = passes,
                   .out_of_memory = out_of_memory});
        Pixels pixels;
        const Status decoded = Decode(files, Fixture(name), &pixels);
        // A small file takes a read or two past the header: a later fault never strikes.
        if (decoded.ok()) {
          EXPECT_GE(passes, 1);
          continue;
        }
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
#if defined(RGB565PACK_WITH_LIBPNG)
  EXPECT_NE(decoders.find("PNG (libpng 1."), std::string::npos) << decoders;
#endif
#if defined(RGB565PACK_WITH_LIBWEBP)
  EXPECT_NE(decoders.find("WebP (libwebp "), std::string::npos) << decoders;
#else
  EXPECT_EQ(decoders.find("WebP"), std::string::npos) << decoders;
#endif
}

}  // namespace
}  // namespace rgb565pack
