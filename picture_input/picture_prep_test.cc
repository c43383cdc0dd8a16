// The page's compositing and dither against ImageMagick itself, running the
// README's recipes on every 8-bit value and a range of alphas. Skipped where
// ImageMagick's convert is missing.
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

TEST(PicturePrepTest, GivesImageMagicksPixels) {
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
  testing::TempDir dir;
  const std::vector<uint8_t> rgba = TestPicture();
  testing::WriteBytes(dir / "in.rgba", std::string(rgba.begin(), rgba.end()));
  const struct {
    const char* background;
    Rgb colour;
    Dither dither;
  } cases[] = {{"black", {0, 0, 0}, Dither::kNone},
               {"#3c8fd7", {0x3c, 0x8f, 0xd7}, Dither::kNone},
               {"black", {0, 0, 0}, Dither::kOrdered},
               {"#ff00ff", {0xff, 0x00, 0xff}, Dither::kOrdered}};
  for (const auto& c : cases) {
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
    std::vector<uint8_t> ours(3 * kWidth);
    for (unsigned y = 0; y < kHeight; ++y) {
      const uint8_t* theirs = nullptr;
      ASSERT_TRUE(magick.NextRow(&theirs).ok());
      PrepareRow(&rgba[4 * kWidth * y], kWidth, y, {c.colour, c.dither}, ours.data());
      for (unsigned i = 0; i < 3 * kWidth; ++i) {
        if (ours[i] != theirs[i] && differing++ < 5) {
          ADD_FAILURE() << "row " << y << ", byte " << i << ": " << unsigned{ours[i]}
                        << ", ImageMagick " << unsigned{theirs[i]};
        }
      }
    }
    EXPECT_EQ(differing, 0u);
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

}  // namespace
}  // namespace rgb565pack
