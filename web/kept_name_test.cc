/*
 * Runs KeptName over a table of names, each with its taken set and the exact result expected.
 */
#include "web/kept_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace rgb565pack {
namespace {

TEST(KeptNameTest, TheFirstFreeNumberBeforeTheLastExtension) {
  // A gap is filled first: with (3) taken and (2) free, (2) is given. A number already in the name
  // stays in the stem, so "icon (2).png" gains a second one.
  const struct {
    const char* name;
    std::set<std::string> taken;
    const char* kept;
  } cases[] = {
      {"a.png", {"a.png"}, "a (2).png"},
      {"a.png", {"a.png", "a (2).png", "a (3).png"}, "a (4).png"},
      {"a.png", {"a.png", "a (3).png"}, "a (2).png"},
      {"a.tar.png", {"a.tar.png"}, "a.tar (2).png"},
      {"README", {"README"}, "README (2)"},
      {".png", {".png"}, ".png (2)"},
      {"icon (2).png", {"icon (2).png"}, "icon (2) (2).png"},
      {"Ä b.JPG", {"Ä b.JPG"}, "Ä b (2).JPG"},
  };
  for (const auto& c : cases) EXPECT_EQ(KeptName(c.name, c.taken), c.kept) << c.name;
}

}  // namespace
}  // namespace rgb565pack
