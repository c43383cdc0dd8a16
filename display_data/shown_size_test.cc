#include "display_data/shown_size.h"

#include <gtest/gtest.h>

#include <string>

namespace rgb565pack {
namespace {

// Every shape fits a 320 x 320 box: small pictures by the largest whole zoom
// that either side allows, large ones scaled down by the smallest whole number.
TEST(ShownSizeTest, EveryPictureFitsA320PixelBox) {
  const struct {
    uint16_t xsize, ysize;
    uint64_t width, height;
    unsigned zoom, shrink;
  } cases[] = {
      {0, 0, 0, 0, 1, 1},         {1, 1, 320, 320, 320, 1},   {16, 16, 320, 320, 20, 1},
      {10, 3, 320, 96, 32, 1},    {3, 100, 9, 300, 3, 1},     {320, 1, 320, 1, 1, 1},
      {321, 1, 161, 1, 1, 2},     {480, 320, 240, 160, 1, 2}, {4096, 4096, 316, 316, 1, 13},
      {65535, 1, 320, 1, 1, 205}, {1, 65535, 1, 320, 1, 205},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.xsize) + " x " + std::to_string(c.ysize));
    const ShownSize shown = ShownSizeOf(c.xsize, c.ysize);
    EXPECT_EQ(shown.width, c.width);
    EXPECT_EQ(shown.height, c.height);
    EXPECT_EQ(shown.zoom, c.zoom);
    EXPECT_EQ(shown.shrink, c.shrink);
  }
}

}  // namespace
}  // namespace rgb565pack
