// Turns a decoded picture (8-bit RGBA, straight alpha, as a browser gives it)
// into the 24-bit pixels that rgb565pack packs, with exactly the pixels of the
// README's ImageMagick recipes (ImageMagick 6, Q16):
// - transparent parts over a background colour, as
//   `-background COLOR -alpha remove -alpha off`: each component blended at 16
//   bits, round(257 * (a * c + (255 - a) * background) / 255), then brought to 8
//   bits as ImageMagick writes a BMP, (v + 128) / 257;
// - with dithering, as `-ordered-dither o8x8,32,64,32`: the 16-bit blend
//   posterized to 32 levels of red and blue and 64 of green through the 8 x 8
//   ordered map, so that every component lands on a level that RGB565 keeps.
// - with hard edges, for a background that the device takes as a transparent
//   key: alpha thresholded first (at or above the threshold, the pixel is
//   opaque; below it, wholly transparent), so that every pixel is either its
//   own colour or exactly the key, and no soft edge blends toward the key
//   (which would show on the device as a halo of the key's colour).
// It is the code of both the page (compiled to WebAssembly) and rgb565pack,
// and is tested natively against ImageMagick itself.
#ifndef RGB565PACK_PICTURE_INPUT_PICTURE_PREP_H_
#define RGB565PACK_PICTURE_INPUT_PICTURE_PREP_H_

#include <cstddef>
#include <cstdint>

namespace rgb565pack {

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour under transparent parts unless one is chosen.
constexpr Rgb kDefaultBackground = {0, 0, 0};

enum class Dither { kNone, kOrdered };

// The alpha at and above which a pixel counts as opaque with hard edges.
constexpr unsigned kDefaultHardEdgeThreshold = 128;

struct PrepOptions {
  Rgb background = kDefaultBackground;
  Dither dither = Dither::kNone;
  // 0 for soft edges, blended over the background; else hard edges, at this
  // threshold (1 to 255).
  unsigned hard_edge_threshold = 0;
};

// Converts one row: `width` RGBA pixels of row `y` (y = 0 at the top, for the
// dither's pattern) into `width` BGR pixels, as rgb565pack reads them.
// Returns whether some pixel of the row has an alpha neither 0 nor 255 (a
// soft edge, before any hard-edge threshold).
bool PrepareRow(const uint8_t* rgba, size_t width, unsigned y, const PrepOptions& options,
                uint8_t* bgr);

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_PICTURE_PREP_H_
