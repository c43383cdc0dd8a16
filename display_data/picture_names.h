// Names for a list of pictures: the order they are numbered in, and the two
// files that tell firmware which number is which picture.
//
// names.txt: one line per picture, "NNN name" ("000 splash.png").
//
// pictures.h: a C header with one constant per picture, PICTURE_ and the name
// without its extension, upper-cased, every character but A-Z and 0-9 made
// "_" ("splash screen.png" -> PICTURE_SPLASH_SCREEN). Names that give the same
// constant ("a.png" beside "a.jpg") get _2, _3, ... in list order. The count is
// RGB565PACK_PICTURE_COUNT, which no file name can give.
#ifndef RGB565PACK_DISPLAY_DATA_PICTURE_NAMES_H_
#define RGB565PACK_DISPLAY_DATA_PICTURE_NAMES_H_

#include <string>
#include <vector>

namespace rgb565pack {

// The constants of pictures.h, one per name, in the names' order.
std::vector<std::string> PictureConstants(const std::vector<std::string>& names);

std::string NamesText(const std::vector<std::string>& names);
std::string PicturesHeader(const std::vector<std::string>& names);

}  // namespace rgb565pack

#endif  // RGB565PACK_DISPLAY_DATA_PICTURE_NAMES_H_
