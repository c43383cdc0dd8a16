// The two files that tell firmware which number is which picture, from the
// pictures' file names in the order they were numbered.
//
// names.txt: one line per picture, "NNN name" ("000 splash.png"). In a name,
// a backslash is written "\\", a newline "\n", a carriage return "\r", a tab
// "\t", and any other control character, or a byte that is not UTF-8, "\xHH",
// so that every picture takes exactly one line.
//
// pictures.h: a C header with a constant for each picture's number and one
// for the count, RGB565PACK_PICTURE_COUNT. A picture's constant depends only
// on its own name and on which other names share its stem, so that adding or
// removing a picture never makes a constant name another picture:
// - PICTURE_ and the name without its extension, as words: letters
//   upper-cased, Latin letters without their marks and ligatures taken apart
//   (latin_letters.h: Ü is U, ß is SS, ﬁ is FI), every other letter, symbol
//   or emoji a word of its own by its code point (日 is U65E5, 😀 U1F600),
//   every run of spaces and punctuation one "_", none at either end
//   ("splash screen.png" -> PICTURE_SPLASH_SCREEN, "ÜberIcon.png" ->
//   PICTURE_UBERICON, "日本 logo.png" -> PICTURE_U65E5_U672C_LOGO); a name
//   of nothing but punctuation is spelled by its code points ("__.png" ->
//   PICTURE_U005F_U005F), so that every name gives a constant;
// - where several names give the same stem, each of them takes its
//   extension too, and the stem alone is not defined ("a.png" beside "a.jpg"
//   -> PICTURE_A_PNG and PICTURE_A_JPG);
// - two names that still give the same constant ("a b.png" and "a-b.png"),
//   or a name that shares its stem and has no extension, are an error that
//   names the files.
// The constants come from the names alone, the same in rgb565pack and the page.
// Every constant is valid and not reserved in C and C++: it starts with a
// letter and holds no "__". RGB565PACK_PIXELS_HIGH_BYTE_FIRST is 1 for a pair
// whose pixels are high byte first, else 0 (byte_order.h), so that firmware
// can check at compile time that it draws them right; where the pair is also
// written as C source (c_source.h), pictures.h declares its arrays.
#ifndef RGB565PACK_DISPLAY_DATA_PICTURE_NAMES_H_
#define RGB565PACK_DISPLAY_DATA_PICTURE_NAMES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "display_data/byte_order.h"
#include "files/status.h"

namespace rgb565pack {

// The constants for `names`, in the names' order; or Status::Inconsistent
// whose message has a line for each clash, naming the files
// (each name as PrintableName quotes it).
Status PictureConstants(const std::vector<std::string>& names, std::vector<std::string>* constants);

std::string NamesText(const std::vector<std::string>& names);
// The names of names.txt's `text` by number, for pictures 0 to count - 1;
// empty for a number without a line. Lines that are not "NNN name" are skipped.
std::vector<std::string> NamesFromText(const std::string& text, size_t count);

// The whole of pictures.h, for `names` and their `constants`, pixels in
// `order`, declaring the C source's arrays with `c_arrays`.
std::string PicturesHeader(const std::vector<std::string>& names,
                           const std::vector<std::string>& constants,
                           ByteOrder order = ByteOrder::kLowFirst, bool c_arrays = false);

}  // namespace rgb565pack

#endif  // RGB565PACK_DISPLAY_DATA_PICTURE_NAMES_H_
