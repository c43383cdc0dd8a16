#include "display_data/picture_names.h"

#include <gtest/gtest.h>


namespace rgb565pack {
namespace {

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
