// The page's compositing and dither against ImageMagick itself, running the
// README's recipes on every 8-bit value and a range of alphas (skipped where
// ImageMagick's convert is missing), and against fixed rows of ImageMagick's
// pixels, kept here, which every build checks.
#include "picture_input/picture_prep.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bitmap_input/bmp_pixel_reader.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

constexpr unsigned kWidth = 256, kHeight = 64;

// Every red and (in another order) green and blue value on each row, each row
// with its own alpha: 0, 255, and the steps between.
std::vector<uint8_t> TestPicture() {
  std::vector<uint8_t> rgba;
  for (unsigned y = 0; y < kHeight; ++y) {
    const auto alpha = static_cast<uint8_t>(y == 0 ? 0 : y == 1 ? 255 : y * 4 + 1);
    for (unsigned x = 0; x < kWidth; ++x) {
      rgba.insert(rgba.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(x * 7 + y * 3),
                               static_cast<uint8_t>(255 - x), alpha});
    }
  }
  return rgba;
}

// The recipes, each with the FNV-1a digest of ImageMagick's pixels for
// TestPicture (its rows top to bottom, blue, green and red), which the test
// below checks where ImageMagick is missing.
struct Recipe {
  const char* background;
  Rgb colour;
  Dither dither;
  uint64_t digest;
};
constexpr Recipe kRecipes[] = {
    {"black", {0, 0, 0}, Dither::kNone, 0x38c8ceb8a6c83437u},
    {"#3c8fd7", {0x3c, 0x8f, 0xd7}, Dither::kNone, 0x3d9a471e105fe75du},
    {"black", {0, 0, 0}, Dither::kOrdered, 0x0df7959cfb7f74a5u},
    {"#ff00ff", {0xff, 0x00, 0xff}, Dither::kOrdered, 0xe2785a20cc95d323u}};

uint64_t Fnv1a(uint64_t digest, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) digest = (digest ^ bytes[i]) * 0x100000001B3u;
  return digest;
}
constexpr uint64_t kFnvStart = 0xCBF29CE484222325u;

TEST(PicturePrepTest, GivesImageMagicksPixels) {
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
  testing::TempDir dir;
  const std::vector<uint8_t> rgba = TestPicture();
  testing::WriteBytes(dir / "in.rgba", std::string(rgba.begin(), rgba.end()));
  for (const auto& c : kRecipes) {
    SCOPED_TRACE(std::string(c.background) + (c.dither == Dither::kOrdered ? ", dithered" : ""));
    const std::string command =
        "convert -size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
        " -depth 8 rgba:'" + (dir / "in.rgba") + "' -background '" + c.background +
        "' -alpha remove -alpha off" +
        (c.dither == Dither::kOrdered ? " -ordered-dither o8x8,32,64,32" : "") +
        " -type truecolor BMP3:'" + (dir / "out.bmp") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    BmpPixelReader magick;
    ASSERT_TRUE(magick.Open(dir / "out.bmp").ok());
    ASSERT_EQ(magick.xsize(), kWidth);
    unsigned differing = 0;
    uint64_t digest = kFnvStart;
    std::vector<uint8_t> ours(3 * kWidth);
    for (unsigned y = 0; y < kHeight; ++y) {
      const uint8_t* theirs = nullptr;
      ASSERT_TRUE(magick.NextRow(&theirs).ok());
      digest = Fnv1a(digest, theirs, 3 * kWidth);
      PrepareRow(&rgba[4 * kWidth * y], kWidth, y, {c.colour, c.dither}, ours.data());
      for (unsigned i = 0; i < 3 * kWidth; ++i) {
        if (ours[i] != theirs[i] && differing++ < 5) {
          ADD_FAILURE() << "row " << y << ", byte " << i << ": " << unsigned{ours[i]}
                        << ", ImageMagick " << unsigned{theirs[i]};
        }
      }
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(digest, c.digest) << std::hex << digest;
  }
}

// ImageMagick's pixels, as their digests keep them, for every build.
TEST(PicturePrepTest, GivesImageMagicksPixelsAsKept) {
  const std::vector<uint8_t> rgba = TestPicture();
  for (const auto& c : kRecipes) {
    SCOPED_TRACE(std::string(c.background) + (c.dither == Dither::kOrdered ? ", dithered" : ""));
    uint64_t digest = kFnvStart;
    std::vector<uint8_t> ours(3 * kWidth);
    for (unsigned y = 0; y < kHeight; ++y) {
      PrepareRow(&rgba[4 * kWidth * y], kWidth, y, {c.colour, c.dither}, ours.data());
      digest = Fnv1a(digest, ours.data(), ours.size());
    }
    EXPECT_EQ(digest, c.digest) << std::hex << digest;
  }
}

// With hard edges, every pixel is exactly its own colour or exactly the
// background, the key that the device skips: alpha at or above the threshold
// keeps the colour, below it gives the key. No pixel blends toward the key.
TEST(PicturePrepTest, HardEdgesGiveTheKeyOrTheSourceColour) {
  const Rgb magenta = {255, 0, 255};
  const std::vector<uint8_t> rgba = TestPicture();
  for (const unsigned threshold : {kDefaultHardEdgeThreshold, 1u, 255u}) {
    SCOPED_TRACE(threshold);
    std::vector<uint8_t> bgr(3 * kWidth);
    for (unsigned y = 0; y < kHeight; ++y) {
      PrepareRow(&rgba[4 * kWidth * y], kWidth, y, {magenta, Dither::kNone, threshold}, bgr.data());
      for (unsigned x = 0; x < kWidth; ++x) {
        const uint8_t* in = &rgba[4 * (kWidth * y + x)];
        const uint8_t* out = &bgr[3 * x];
        const bool opaque = in[3] >= threshold;
        ASSERT_EQ(out[2], opaque ? in[0] : magenta.red) << x << ", " << y;
        ASSERT_EQ(out[1], opaque ? in[1] : magenta.green) << x << ", " << y;
        ASSERT_EQ(out[0], opaque ? in[2] : magenta.blue) << x << ", " << y;
      }
    }
  }
}

// Rows of 8 pixels with their pixels as ImageMagick gives them (the recipes
// above on an 8 x 2 RGBA picture, run once with ImageMagick 6.9, Q16), for
// the blend and the dither where ImageMagick is missing; and with hard edges,
// an alpha at the threshold. Each with PrepareRow's answer, whether some pixel
// of the row is neither opaque nor transparent.
TEST(PicturePrepTest, FixedRowsGiveTheirPixels) {
  const std::vector<uint8_t> mixed = {200, 100, 50, 100, 10,  250, 128, 1,   255, 255, 255,
                                      254, 0,   0,  0,   128, 77,  33,  199, 255, 128, 128,
                                      128, 0,   3,  140, 61,  200, 250, 5,   90,  37};
  std::vector<uint8_t> mixed_reversed;
  for (size_t x = 8; x-- > 0;) {
    mixed_reversed.insert(mixed_reversed.end(), &mixed[4 * x], &mixed[4 * x + 4]);
  }
  const Rgb magenta = {255, 0, 255}, sky = {0x3c, 0x8f, 0xd7};
  const struct {
    const char* what;
    PrepOptions options;
    unsigned y;
    std::vector<uint8_t> rgba, bgr;
    bool soft;
  } cases[] = {
      {"blended over #3c8fd7",
       {sky},
       0,
       mixed,
       {150, 126, 115, 215, 143, 60, 255, 255, 254, 107, 71,  30,
        199, 33,  77,  215, 143, 60, 94,  141, 15,  197, 123, 88},
       true},
      {"dithered over magenta, row 0",
       {magenta, Dither::kOrdered},
       0,
       mixed,
       {181, 40, 239, 255, 0, 255, 255, 255, 255, 123, 0, 123,
        206, 36, 82,  255, 0, 255, 107, 109, 58,  230, 0, 247},
       true},
      {"dithered over magenta, row 1",
       {magenta, Dither::kOrdered},
       1,
       mixed_reversed,
       {230, 0, 255, 107, 109, 58,  255, 0, 255, 197, 32, 74,
        123, 0, 123, 255, 255, 255, 255, 0, 255, 173, 40, 230},
       true},
      {"dithered over black, row 1",
       {{}, Dither::kOrdered},
       1,
       mixed_reversed,
       {16, 0, 33, 49, 109, 8, 0, 0, 0, 197, 32, 74, 0, 0, 0, 255, 255, 255, 0, 0, 0, 16, 40, 82},
       true},
      {"hard edges at 128: alpha 128 is opaque, 127 is the key",
       {magenta, Dither::kNone, 128},
       0,
       {10, 20, 30, 128, 40, 50, 60, 127, 70, 80, 90, 255, 1, 2, 3, 0},
       {30, 20, 10, 255, 0, 255, 90, 80, 70, 255, 0, 255},
       true},
      {"hard edges at 255: only the opaque pixel keeps its colour",
       {magenta, Dither::kNone, 255},
       0,
       {10, 20, 30, 255, 40, 50, 60, 254},
       {30, 20, 10, 255, 0, 255},
       true},
      {"opaque and transparent alone: no soft edge",
       {magenta},
       0,
       {10, 20, 30, 255, 40, 50, 60, 0},
       {30, 20, 10, 255, 0, 255},
       false},
      {"opaque alone",
       {magenta, Dither::kNone, 128},
       0,
       {10, 20, 30, 255, 40, 50, 60, 255},
       {30, 20, 10, 60, 50, 40},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t width = c.rgba.size() / 4;
    std::vector<uint8_t> bgr(3 * width);
    EXPECT_EQ(PrepareRow(c.rgba.data(), width, c.y, c.options, bgr.data()), c.soft);
    EXPECT_EQ(bgr, c.bgr);
  }
}

}  // namespace
}  // namespace rgb565pack
