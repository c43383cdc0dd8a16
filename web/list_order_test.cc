/*
 * Checks the order in which ListOrder numbers pictures, with and without moves by hand. Ordered
 * turns the returned indices back into names, so expectations read as the finished list. One test
 * runs a table of separate cases; the other moves a single picture to two different numbers. No
 * state is shared between them.
 */
#include "web/list_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rgb565pack {
namespace {

// The names in the order that ListOrder gives.
std::vector<std::string> Ordered(const std::vector<std::string>& names,
                                 const std::vector<int64_t>& moved_to) {
  std::vector<std::string> ordered;
  for (size_t i : ListOrder(names, moved_to)) ordered.push_back(names[i]);
  return ordered;
}

constexpr int64_t kN = kNotMoved;

TEST(ListOrderTest, MovedPicturesKeepTheirNumbersAndTheRestAreInNaturalOrder) {
  const struct {
    const char* what;
    std::vector<std::string> names;
    // Entry i belongs to names[i], in the order added, not to a place in the result. With {9, kN,
    // 7, kN}, b and d fill 0 and 1, then c (7) precedes a (9).
    std::vector<int64_t> moved_to;
    std::vector<std::string> order;
  } cases[] = {
      {"none moved: natural order, whatever order they were added in",
       {"icon10.png", "a.png", "icon2.png", "1st.png"},
       {kN, kN, kN, kN},
       {"1st.png", "a.png", "icon2.png", "icon10.png"}},
      {"a moved picture keeps its number when others are added before it",
       {"icon10.png", "a.png", "icon2.png", "1st.png", "b.png", "0.png"},
       {2, kN, kN, kN, kN, kN},
       {"0.png", "1st.png", "icon10.png", "a.png", "b.png", "icon2.png"}},
      {"moved to the first number, and to the last",
       {"a.png", "b.png", "c.png", "d.png"},
       {kN, kN, 3, 0},
       {"d.png", "a.png", "b.png", "c.png"}},
      {"a number past the end puts it last; two past it, by number",
       {"a.png", "b.png", "c.png", "d.png"},
       {9, kN, 7, kN},
       {"b.png", "d.png", "c.png", "a.png"}},
      {"two moved to one number: natural order between them",
       {"z.png", "y.png", "a.png"},
       {1, 1, kN},
       {"a.png", "y.png", "z.png"}},
      {"every picture moved", {"a.png", "b.png", "c.png"}, {2, 0, 1}, {"b.png", "c.png", "a.png"}},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so c.what tells which case failed.
  for (const auto& c : cases) EXPECT_EQ(Ordered(c.names, c.moved_to), c.order) << c.what;
}

// What the page does for ↓ on a picture that was not moved: it is moved to the
// next number, and its neighbour, not moved, takes its number by itself.
TEST(ListOrderTest, MovingOneDownSwapsItWithItsNeighbour) {
  const std::vector<std::string> names = {"a.png", "b.png", "c.png", "d.png"};
  // At number 1, b is not yet due (2 > 1), so c takes it.
  EXPECT_EQ(Ordered(names, {kN, 2, kN, kN}),
            (std::vector<std::string>{"a.png", "c.png", "b.png", "d.png"}));
  EXPECT_EQ(Ordered(names, {kN, 3, kN, kN}),
            (std::vector<std::string>{"a.png", "c.png", "d.png", "b.png"}));
}

}  // namespace
}  // namespace rgb565pack
