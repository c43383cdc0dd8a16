#include "picture_input/natural_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rgb565pack {
namespace {

TEST(NaturalOrderTest, NaturalOrder) {
  std::vector<std::string> names = {"icon10.png", "Icon2.png", "a.png.png",  "icon2.png",
                                    "b.png",      "A.png",     "icon02.png", "icon1.png",
                                    "a.png",      "10.png",    "9.png"};
  std::sort(names.begin(), names.end(), NaturalLess);
  // A name that another begins with comes first ("a.png" before "a.png.png").
  EXPECT_EQ(names, (std::vector<std::string>{"9.png", "10.png", "A.png", "a.png", "a.png.png",
                                             "b.png", "icon1.png", "Icon2.png", "icon02.png",
                                             "icon2.png", "icon10.png"}));
}

// Pairs in their order: each must come before the other, and not after.
TEST(NaturalOrderTest, PairsInOrder) {
  const struct {
    const char *first, *second;
    const char* why;
  } cases[] = {
      {"a.png", "Z.png", "capitals sort as their small letters: Z after a"},
      {"_.png", "Z.png", "Z as z, after the underscore (which lies between Z and a)"},
      {"Y.png", "z.png", "z after Y"},
      {"@.png", "a.png", "@, just before A, stays before a"},
      {"Z.png", "z.png", "the same but for case: the capital first, by its byte"},
      {"x9.png", "x10.png", "numbers by their value"},
      {"x007.png", "x7.png", "the same number: more leading zeros first, by their bytes"},
      {"x99999999999999999999.png", "x100000000000000000000.png", "numbers past 64 bits"},
      {"x1y2.png", "x1y10.png", "each number on its own"},
      {"x.png", "x1.png", "a name that another begins with first"},
      {"z.png", "À.png", "UTF-8 after ASCII, by its bytes"},
      {"À.png", "à.png", "other letters keep their case: À before à, by their bytes"},
      {"é2.png", "é10.png", "numbers after UTF-8 letters"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(NaturalLess(c.first, c.second)) << c.why;
    EXPECT_FALSE(NaturalLess(c.second, c.first)) << c.why;
  }
  EXPECT_FALSE(NaturalLess("same.png", "same.png"));
}

}  // namespace
}  // namespace rgb565pack
