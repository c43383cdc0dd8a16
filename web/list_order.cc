#include "web/list_order.h"

#include <algorithm>

#include "picture_input/natural_order.h"

namespace rgb565pack {

std::vector<size_t> ListOrder(const std::vector<std::string>& names,
                              const std::vector<int64_t>& moved_to) {
  const auto moved = [&](size_t i) { return i < moved_to.size() && moved_to[i] >= 0; };
  const auto by_name = [&](size_t a, size_t b) {
    return NaturalLess(names[a], names[b]) || (names[a] == names[b] && a < b);
  };
  std::vector<size_t> in_place, held;  // in natural order; by number, then natural order
  for (size_t i = 0; i < names.size(); ++i) (moved(i) ? held : in_place).push_back(i);
  std::sort(in_place.begin(), in_place.end(), by_name);
  std::sort(held.begin(), held.end(), [&](size_t a, size_t b) {
    return moved_to[a] != moved_to[b] ? moved_to[a] < moved_to[b] : by_name(a, b);
  });
  // Each number goes to the next moved picture that was moved to it or
  // before, else to the next picture in natural order; once those run out,
  // the moved pictures left take the numbers at the end.
  std::vector<size_t> order;
  auto next_in_place = in_place.begin(), next_held = held.begin();
  while (order.size() < names.size()) {
    const bool held_due =
        next_held != held.end() && (next_in_place == in_place.end() ||
                                    moved_to[*next_held] <= static_cast<int64_t>(order.size()));
    order.push_back(held_due ? *next_held++ : *next_in_place++);
  }
  return order;
}

}  // namespace rgb565pack
