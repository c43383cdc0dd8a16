// The order of the page's list of pictures, which numbers them. Pictures come
// in the natural order of their names (natural_order.h), as rgb565pack numbers
// them, except those that a person moved by hand: a moved picture keeps the
// number it was moved to, and the others, pictures added later among them,
// fill the other numbers in natural order. So adding pictures never undoes a
// move, and a picture that was not moved never leaves its natural place among
// the others.
//
// A number past the end of the list (pictures before it were removed) puts
// the picture at the end, but is kept: the picture goes back to that number
// when the list grows again. Two pictures moved to one number come in the
// natural order of their names.
#ifndef RGB565PACK_WEB_LIST_ORDER_H_
#define RGB565PACK_WEB_LIST_ORDER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rgb565pack {

constexpr int64_t kNotMoved = -1;

// The list's order: indices into `names`, first to last. `moved_to[i]` is the
// number that picture i was moved to, or kNotMoved.
std::vector<size_t> ListOrder(const std::vector<std::string>& names,
                              const std::vector<int64_t>& moved_to);

}  // namespace rgb565pack

#endif  // RGB565PACK_WEB_LIST_ORDER_H_
