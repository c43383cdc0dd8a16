#include "picture_input/folder_pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rgb565pack {
namespace {

using Names = std::vector<std::string>;

TEST(FolderPicturesTest, PicturesByExtensionHiddenFilesNeither) {
  const FolderPictures sorted =
      SortFolder({"icon10.png", "notes.txt", ".hidden.png", "Icon2.JPG", ".DS_Store", "logo.webp",
                  "a.bmp.txt", "b.gif", "c.jpeg", "d.bmp", "Makefile", "."});
  EXPECT_EQ(sorted.pictures,
            (Names{"b.gif", "c.jpeg", "d.bmp", "Icon2.JPG", "icon10.png", "logo.webp"}));
  EXPECT_EQ(sorted.left_out, (Names{"a.bmp.txt", "Makefile", "notes.txt"}));
}

TEST(FolderPicturesTest, NoteNamesFiveAndCountsTheRest) {
  EXPECT_EQ(LeftOutNote("icons", {}), "");
  EXPECT_EQ(LeftOutNote("icons", {"a.txt"}),
            "left out of icons, not pictures by their names (PNG, JPEG, GIF, WebP, BMP): a.txt");
  // The sixth and later are counted; a name that could forge a line is quoted.
  EXPECT_EQ(LeftOutNote("my icons", {"x\ny", "2", "3", "4", "5", "6", "7"}),
            "left out of my icons, not pictures by their names (PNG, JPEG, GIF, WebP, BMP): "
            "'x'$'\\012''y', 2, 3, 4, 5 and 2 more");
}

}  // namespace
}  // namespace rgb565pack
