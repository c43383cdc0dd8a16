#include "display_data/rgb565.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace rgb565pack {
namespace {

struct ColourCase {
  uint8_t blue, green, red;
  uint8_t low, high;  // the two bytes written, low byte first
};

// Each component keeps its top bits, truncated, never rounded.
constexpr ColourCase kColours[] = {
    {255, 255, 255, 0xFF, 0xFF}, {0, 0, 0, 0x00, 0x00},      {0, 0, 255, 0x00, 0xF8},
    {0, 255, 0, 0xE0, 0x07},     {255, 0, 0, 0x1F, 0x00},    {7, 3, 7, 0x00, 0x00},
    {8, 4, 8, 0x21, 0x08},       {255, 128, 16, 0x1F, 0x14},
};

TEST(Rgb565Test, ConvertsTheColourTable) {
  for (const ColourCase& c : kColours) {
    const uint8_t bgr[3] = {c.blue, c.green, c.red};
    uint8_t out[2] = {0xAA, 0xAA};
    ConvertPixelsToRgb565(bgr, 1, out);
    EXPECT_EQ(out[0], c.low) << "pixel " << +c.blue << "," << +c.green << "," << +c.red;
    EXPECT_EQ(out[1], c.high) << "pixel " << +c.blue << "," << +c.green << "," << +c.red;
  }
}

// Every routine this processor runs, on runs of every length up to a few hundred
// pixels, so that each vector width and each tail is compared against the
// per-pixel formula. The input is copied to the end of its own buffer, so that a
// read past the pixels is caught by the sanitizer build.
TEST(Rgb565Test, EveryRoutineMatchesThePerPixelFormula) {
  std::mt19937 random(565);
  for (const Rgb565Converter& converter : SupportedRgb565Converters()) {
    SCOPED_TRACE(converter.name);
    for (size_t count = 0; count < 300; ++count) {
      std::vector<uint8_t> bgr(3 * count);
      for (uint8_t& byte : bgr) byte = static_cast<uint8_t>(random());
      std::vector<uint8_t> out(2 * count + 1, 0xAA);  // one guard byte past the end
      converter.convert(bgr.data(), count, out.data());
      for (size_t i = 0; i < count; ++i) {
        const uint16_t expected = Rgb565(bgr[3 * i], bgr[3 * i + 1], bgr[3 * i + 2]);
        ASSERT_EQ(out[2 * i] | out[2 * i + 1] << 8, expected) << "pixel " << i << " of " << count;
      }
      ASSERT_EQ(out[2 * count], 0xAA) << "wrote past the end of a run of " << count;
    }
  }
}

// Widening repeats each component's top bits below it: every one of the 65,536
// values converts back to itself, black stays 0 and full intensity 255.
TEST(Rgb565Test, WideningGivesBackEveryValue) {
  for (unsigned value = 0; value <= 0xFFFF; ++value) {
    const uint8_t packed[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    uint8_t bgr[3];
    WidenRgb565ToBgr(packed, 1, bgr);
    ASSERT_EQ(Rgb565(bgr[0], bgr[1], bgr[2]), value);
    const unsigned red = value >> 11, green = value >> 5 & 0x3F, blue = value & 0x1F;
    ASSERT_EQ(bgr[2], red << 3 | red >> 2);
    ASSERT_EQ(bgr[1], green << 2 | green >> 4);
    ASSERT_EQ(bgr[0], blue << 3 | blue >> 2);
  }
}

// The vector kernels are not only built but chosen wherever the processor has
// them: every other test would pass just as well on the plain loop.
TEST(Rgb565Test, ThisProcessorsFastestKernelIsBuiltAndChosen) {
#if defined(__x86_64__) && defined(__GNUC__)
  const bool avx512vbmi =
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
  const char* expected = avx512vbmi                        ? "avx512vbmi"
                         : __builtin_cpu_supports("avx2")  ? "avx2"
                         : __builtin_cpu_supports("ssse3") ? "ssse3"
                                                           : "scalar";
  std::vector<std::string> names;
  for (const Rgb565Converter& converter : SupportedRgb565Converters()) {
    names.push_back(converter.name);
  }
  if (__builtin_cpu_supports("ssse3")) {
    EXPECT_NE(std::find(names.begin(), names.end(), "ssse3"), names.end());
  }
  if (__builtin_cpu_supports("avx2")) {
    EXPECT_NE(std::find(names.begin(), names.end(), "avx2"), names.end());
  }
  if (avx512vbmi) {
    EXPECT_NE(std::find(names.begin(), names.end(), "avx512vbmi"), names.end());
  }
  EXPECT_STREQ(FastestRgb565Converter().name, expected);
#else
  EXPECT_STREQ(FastestRgb565Converter().name, "scalar");
#endif
}

}  // namespace
}  // namespace rgb565pack
