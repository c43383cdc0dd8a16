// How large a picture is shown where people look at it: on rgb565unpack's
// contact sheet and in the page's preview alike, within a box of 320 x 320
// CSS pixels, whatever its shape. A picture that fits is enlarged by the
// largest whole-number zoom that keeps it in the box (at least 1:1), so that
// its pixels stay square and sharp; a larger one is scaled down by the
// smallest whole number that brings it in, each side at least 1 pixel.
#ifndef RGB565PACK_DISPLAY_DATA_SHOWN_SIZE_H_
#define RGB565PACK_DISPLAY_DATA_SHOWN_SIZE_H_

#include <cstdint>

namespace rgb565pack {

constexpr unsigned kShownBox = 320;  // CSS pixels a picture may take each way

struct ShownSize {
  uint64_t width = 0, height = 0;  // CSS pixels
  unsigned zoom = 1;               // enlarged zoom:1
  unsigned shrink = 1;             // scaled down 1:shrink
};
ShownSize ShownSizeOf(uint16_t xsize, uint16_t ysize);

}  // namespace rgb565pack

#endif  // RGB565PACK_DISPLAY_DATA_SHOWN_SIZE_H_
