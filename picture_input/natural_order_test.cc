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

// Latin letters are sorted as pictures.h spells them, whatever their marks and
// however they are composed; other scripts come after z, by code point. Each
// list is in natural order, and sorting it in reverse gives it back.
TEST(NaturalOrderTest, LettersOfEveryScript) {
  const std::vector<std::vector<std::string>> orders = {
      {"Apfel.png", "Äpfel.png", "apfel2.png", "Apple.png", "ärger.png", "banana.png", "Über.png",
       "zebra.png"},
      {"ÉCRAN réseau.png", "écran.png",
       "E\xCC\x81"
       "cran2.png",
       "wallpaper.png"},
      {"ǅemal.png", "Dzz.png", "ﬁle.png", "fine.png", "Strasse.png", "Straße.png", "Strasse2.png"},
      {"zebra.png", "Ελλάδα.png", "Москва.png", "日本 logo.png", "日本.png", "😀.png"},
      {"\xE9"
       "cran.png",
       "\xFF.png"},  // bytes that are not UTF-8: by their values
  };
  for (const auto& order : orders) {
    std::vector<std::string> names(order.rbegin(), order.rend());
    std::stable_sort(names.begin(), names.end(), NaturalLess);
    EXPECT_EQ(names, order);
  }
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
      {"À.png", "b.png", "a Latin letter as the constants spell it: À as a, before b"},
      {"z.png", "Ω.png", "other scripts after ASCII, by their code points"},
      {"À.png", "à.png", "the same but for case: the capital first, by its bytes"},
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
