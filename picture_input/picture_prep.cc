#include "picture_input/picture_prep.h"

namespace rgb565pack {
namespace {

constexpr uint32_t kQuantumRange = 65535;  // ImageMagick's Q16

// ImageMagick's o8x8 threshold map (divisor 65).
constexpr uint8_t kOrderedMap[8][8] = {
    {1, 49, 13, 61, 4, 52, 16, 64}, {33, 17, 45, 29, 36, 20, 48, 32},
    {9, 57, 5, 53, 12, 60, 8, 56},  {41, 25, 37, 21, 44, 28, 40, 24},
    {3, 51, 15, 63, 2, 50, 14, 62}, {35, 19, 47, 31, 34, 18, 46, 30},
    {11, 59, 7, 55, 10, 58, 6, 54}, {43, 27, 39, 23, 42, 26, 38, 22},
};
constexpr uint32_t kMapDivisions = 64;  // the divisor less one

// The 16-bit blend of a component `value` with alpha `alpha` over
// `background`, rounded to the nearest (no ties: see the test).
uint32_t Blend16(uint32_t value, uint32_t alpha, uint32_t background) {
  const uint32_t sum = alpha * value + (255 - alpha) * background;  // over 255
  return (2 * 257 * sum + 255) / (2 * 255);
}

uint8_t To8(uint32_t value16) { return static_cast<uint8_t>((value16 + 128) / 257); }

// ImageMagick's ordered posterize of one 16-bit component onto `levels`
// levels, for the map entry `threshold`; the same arithmetic, in the same
// order, so that every boundary falls where it does there.
uint32_t Posterize16(uint32_t value16, uint32_t levels, uint32_t threshold) {
  const uint32_t steps = levels - 1;
  const double scaled = (1.0 / static_cast<double>(kQuantumRange)) * value16;
  auto t = static_cast<int64_t>(scaled * static_cast<double>(steps * kMapDivisions + 1));
  const int64_t level = t / kMapDivisions;
  t -= level * kMapDivisions;
  const double out = static_cast<double>(level + (t >= threshold ? 1 : 0)) *
                     static_cast<double>(kQuantumRange) / steps;
  return out <= 0 ? 0 : out >= kQuantumRange ? kQuantumRange : static_cast<uint32_t>(out + 0.5);
}

}  // namespace

bool PrepareRow(const uint8_t* rgba, size_t width, unsigned y, const PrepOptions& options,
                uint8_t* bgr) {
  const Rgb background = options.background;
  const unsigned threshold = options.hard_edge_threshold;
  if (options.dither == Dither::kNone) {
    // Most rows are opaque: then each pixel is its own colour, and the row is
    // only reordered, in one pass that the compiler can vectorise. A row that
    // turns out not to be opaque is made again below.
    unsigned all = 255;
    for (size_t x = 0; x < width; ++x) {
      bgr[3 * x] = rgba[4 * x + 2], bgr[3 * x + 1] = rgba[4 * x + 1], bgr[3 * x + 2] = rgba[4 * x];
      all &= rgba[4 * x + 3];
    }
    if (all == 255) return false;
  }
  bool soft = false;
  for (size_t x = 0; x < width; ++x, rgba += 4, bgr += 3) {
    uint32_t alpha = rgba[3];
    soft |= alpha != 0 && alpha != 255;
    if (threshold != 0) alpha = alpha >= threshold ? 255 : 0;
    if (alpha == 255 && options.dither == Dither::kNone) {  // blends to 257 x itself, and back
      bgr[0] = rgba[2], bgr[1] = rgba[1], bgr[2] = rgba[0];
      continue;
    }
    const uint32_t red = Blend16(rgba[0], alpha, background.red);
    const uint32_t green = Blend16(rgba[1], alpha, background.green);
    const uint32_t blue = Blend16(rgba[2], alpha, background.blue);
    if (options.dither == Dither::kNone) {
      bgr[0] = To8(blue), bgr[1] = To8(green), bgr[2] = To8(red);
    } else {
      const uint32_t map_entry = kOrderedMap[y % 8][x % 8];
      bgr[0] = To8(Posterize16(blue, 32, map_entry));
      bgr[1] = To8(Posterize16(green, 64, map_entry));
      bgr[2] = To8(Posterize16(red, 32, map_entry));
    }
  }
  return soft;
}

}  // namespace rgb565pack
