// The natural order of picture names, in which pictures are numbered. Whole
// names are compared, extension included:
// - letters without regard to case, Latin letters as pictures.h's constants
//   spell them (latin_letters.h: "Äpfel" as "apfel", "ß" as "ss", "ﬁ" as
//   "fi"; a combining mark counts for nothing), so that "Äpfel.png" comes
//   between "Apfel.png" and "Apple.png", as a file manager shows them;
// - runs of digits as the numbers they write ("icon2.png" before
//   "icon10.png", "a01" beside "a1");
// - every other character by its code point, so that a space and "-" come
//   before ".", and a name that another begins with comes first ("btn ok.png"
//   before "btn.png"), and letters of other scripts come after "z" ("zebra"
//   before "Ελλάδα" before "Москва" before "日本").
// Names that are equal so far are told apart by their bytes ("A.png" before
// "a.png", "Apfel.png" before "Äpfel.png"), so the order is total. The page
// and rgb565pack order names with this same code.
#ifndef RGB565PACK_PICTURE_INPUT_NATURAL_ORDER_H_
#define RGB565PACK_PICTURE_INPUT_NATURAL_ORDER_H_

#include <string>

namespace rgb565pack {

bool NaturalLess(const std::string& left, const std::string& right);

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_NATURAL_ORDER_H_
