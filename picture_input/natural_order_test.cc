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

}  // namespace
}  // namespace rgb565pack
