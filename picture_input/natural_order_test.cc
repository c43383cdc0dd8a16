/*
 * Sorts one mixed list with NaturalLess and checks the whole result, so that numbers, case,
 * prefixes and ties are tested against each other.
 */
#include "picture_input/natural_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rgb565pack {
namespace {

TEST(NaturalOrderTest, NaturalOrder) {
  // "icon02.png" and "icon2.png" tie as numbers, so their bytes decide: '0' is less than '2'.
  std::vector<std::string> names = {"icon10.png", "Icon2.png", "a.png.png",  "icon2.png",
                                    "b.png",      "A.png",     "icon02.png", "icon1.png",
                                    "a.png",      "10.png",    "9.png"};
  std::sort(names.begin(), names.end(), NaturalLess);
  // A name that another begins with comes first ("a.png" before "a.png.png").
  EXPECT_EQ(names, (std::vector<std::string>{"9.png", "10.png", "A.png", "a.png", "a.png.png",
                                             "b.png", "icon1.png", "Icon2.png", "icon02.png",
                                             "icon2.png", "icon10.png"}));
}

}  // namespace
}  // namespace rgb565pack
