// The bundled example's pictures: a 16 x 16 red-green gradient, a 10 x 3 picture
// whose rows need alignment bytes, 64 x 32 colour bars, and a 320 x 240
// panel-sized picture (small enough, packed, for a micro:bit's 256 KiB flash).
// The example folder, the reader's tests and its Cortex-M0 image all use them.
#ifndef RGB565PACK_EXAMPLE_EXAMPLE_PICTURES_H_
#define RGB565PACK_EXAMPLE_EXAMPLE_PICTURES_H_

#include <string>

namespace rgb565pack {

// Writes 000.bmp to 003.bmp into `picture_folder`, which must exist; false
// when a file cannot be written.
bool WriteExamplePictures(const std::string& picture_folder);

}  // namespace rgb565pack

#endif  // RGB565PACK_EXAMPLE_EXAMPLE_PICTURES_H_
