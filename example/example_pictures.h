// The bundled example's pictures, in two sets. The numbered series: a 16 x 16
// red-green gradient, a 10 x 3 picture whose rows need alignment bytes, 64 x 32
// colour bars, and a 320 x 240 panel-sized picture (small enough, packed, for a
// micro:bit's 256 KiB flash); the example folder, the reader's tests and its
// Cortex-M0 image use them. The named pictures: the same four as BMP files
// named as a designer names them, and a PNG with soft transparent edges, for
// picture mode.
#ifndef RGB565PACK_EXAMPLE_EXAMPLE_PICTURES_H_
#define RGB565PACK_EXAMPLE_EXAMPLE_PICTURES_H_

#include <string>

namespace rgb565pack {

// Writes 000.bmp to 003.bmp into `picture_folder`, which must exist; false
// when a file cannot be written.
bool WriteExamplePictures(const std::string& picture_folder);

// Writes "icon 2.bmp", "icon 10.bmp", "colour bars.bmp" and "splash
// screen.bmp" into `folder`, which must exist, and with `with_png` also
// "badge.png", a disc whose edge and corners are transparent. The BMP files
// are in the layout that rgb565pack reads without any library. False when a
// file cannot be written.
bool WriteNamedExamplePictures(const std::string& folder, bool with_png);

}  // namespace rgb565pack

#endif  // RGB565PACK_EXAMPLE_EXAMPLE_PICTURES_H_
