// The contact sheet: BMP_PREVIEW/index.html, one static page that shows every
// picture's preview (what the panel will show) beside its source as a browser
// draws it, so that a picture that came out wrong is seen at a glance.
//
// The page is plain HTML and CSS, with no script and nothing fetched from the
// network. It links only to files inside the working directory, by relative
// paths with "/" (which browsers take on every system): NNN.bmp beside it, and
// ../BMP_FILE/NNN.bmp for a source that exists. Only fixed names, numbers, the
// layout warning's words and the pictures' names from BMP_FILE/names.txt go
// into the page, and those words and names are escaped.
#ifndef RGB565PACK_UNPACK_CONTACT_SHEET_H_
#define RGB565PACK_UNPACK_CONTACT_SHEET_H_

#include <cstdint>
#include <string>
#include <vector>

#include "display_data/table_entry.h"

namespace rgb565pack {

struct ContactSheetCard {
  TableEntry entry;
  // The picture's name from BMP_FILE/names.txt ("splash.png"), or empty.
  std::string name;
  bool has_source = false;
  // No preview could be written: a BMP of this size would pass the 4 GiB that
  // its 32-bit size field holds.
  bool preview_too_large = false;
  // How the source differs from the served layout (DescribeLayoutDifferences);
  // empty when it has the layout, or when there is no source.
  std::string source_differences;
};

// How large a picture is drawn on its card: within a box of 320 x 320 CSS
// pixels, whatever its shape. A picture that fits is enlarged by the largest
// whole-number zoom that keeps it in the box (at least 1:1); a larger one is
// scaled down by the smallest whole number that brings it in, each side at
// least 1 pixel.
struct ShownSize {
  uint64_t width = 0, height = 0;  // CSS pixels
  unsigned zoom = 1;               // enlarged zoom:1
  unsigned shrink = 1;             // scaled down 1:shrink
};
ShownSize ContactSheetShownSize(uint16_t xsize, uint16_t ysize);

// The whole page, for the pictures of a checked table that hold `pixel_bytes`
// bytes of pixel data in all.
std::string ContactSheetHtml(const std::vector<ContactSheetCard>& cards, uint64_t pixel_bytes);

}  // namespace rgb565pack

#endif  // RGB565PACK_UNPACK_CONTACT_SHEET_H_
