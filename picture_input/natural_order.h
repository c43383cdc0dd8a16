// The natural order of picture names, in which pictures are numbered: the
// order in which a file manager shows names. Whole names are compared,
// extension included; letters A-Z without regard to case; runs of digits as
// the numbers they write ("icon2.png" before "icon10.png", "a01" beside "a1");
// every other byte by its value, so that UTF-8 letters come after Z and a
// name that another begins with comes first ("btn ok.png" before "btn.png",
// since a space is less than a dot). Names that are equal so far are told
// apart by their bytes ("A.png" before "a.png"), so the order is total.
#ifndef RGB565PACK_PICTURE_INPUT_NATURAL_ORDER_H_
#define RGB565PACK_PICTURE_INPUT_NATURAL_ORDER_H_

#include <string>

namespace rgb565pack {

bool NaturalLess(const std::string& left, const std::string& right);

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_NATURAL_ORDER_H_
