#include "display_data/shown_size.h"

namespace rgb565pack {

ShownSize ShownSizeOf(uint16_t xsize, uint16_t ysize) {
  ShownSize shown;
  const unsigned longer = xsize > ysize ? xsize : ysize;
  if (longer <= kShownBox) {
    shown.zoom = longer == 0 ? 1 : kShownBox / longer;
    shown.width = uint64_t{xsize} * shown.zoom;
    shown.height = uint64_t{ysize} * shown.zoom;
    return shown;
  }
  shown.shrink = (longer + kShownBox - 1) / kShownBox;
  // Rounded up, so that a side of a pixel or two does not vanish.
  shown.width = (uint64_t{xsize} + shown.shrink - 1) / shown.shrink;
  shown.height = (uint64_t{ysize} + shown.shrink - 1) / shown.shrink;
  return shown;
}

}  // namespace rgb565pack
