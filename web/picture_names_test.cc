/*
 * Checks the sort order, the macro names and both generated texts against exact expected values.
 * The inputs are names that collide, tie or hold characters with a meaning in C.
 */
#include "web/picture_names.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace rgb565pack {
namespace {

TEST(PictureNamesTest, NaturalOrder) {
  std::vector<std::string> names = {"icon10.png", "Icon2.png", "a.png.png",  "icon2.png",
                                    "b.png",      "A.png",     "icon02.png", "icon1.png",
                                    "a.png",      "10.png",    "9.png"};
  // "Icon2.png", "icon02.png" and "icon2.png" tie in the natural order, so their bytes decide: 'I'
  // comes before 'i', and '0' before '2'.
  std::sort(names.begin(), names.end(), NaturalLess);
  // A name that another begins with comes first ("a.png" before "a.png.png").
  EXPECT_EQ(names, (std::vector<std::string>{"9.png", "10.png", "A.png", "a.png", "a.png.png",
                                             "b.png", "icon1.png", "Icon2.png", "icon02.png",
                                             "icon2.png", "icon10.png"}));
}

// The order of the names matters here: "a.jpg" gets PICTURE_A_2 because "a.png" came first, and
// that in turn pushes "a_2.png" to a second suffix. The "ü" and "ß" are two bytes each in UTF-8,
// hence four underscores in the last constant.
TEST(PictureNamesTest, ConstantsAndTheirClashes) {
  EXPECT_EQ(PictureConstants({"splash screen.png", "a.png", "a.jpg", "A-.png", "a_2.png",
                              "3d.v2.png", ".hidden", "Grüße.png"}),
            (std::vector<std::string>{"PICTURE_SPLASH_SCREEN", "PICTURE_A", "PICTURE_A_2",
                                      "PICTURE_A_", "PICTURE_A_2_2", "PICTURE_3D_V2",
                                      "PICTURE__HIDDEN", "PICTURE_GR____E"}));
}

TEST(PictureNamesTest, NamesTextAndHeader) {
  const std::vector<std::string> names = {"splash.png", "evil */ name\n.png"};
  EXPECT_EQ(NamesText(names), "000 splash.png\n001 evil */ name\n.png\n");
  EXPECT_EQ(PicturesHeader(names),
            "/* pictures.h: the number of each picture in TABLE.BIN and BMPDATA.BIN, by\n"
            " * its file name, as rgb565pack numbered them. */\n"
            "#ifndef RGB565PACK_PICTURES_H_\n"
            "#define RGB565PACK_PICTURES_H_\n\n"
            "#define RGB565PACK_PICTURE_COUNT 2\n\n"
            "#define PICTURE_SPLASH 0 /* splash.png */\n"
            "#define PICTURE_EVIL____NAME_ 1 /* evil * / name?.png */\n"
            "\n#endif /* RGB565PACK_PICTURES_H_ */\n");
}

}  // namespace
}  // namespace rgb565pack
