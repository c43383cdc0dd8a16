/*
 * Checks first how a folder's names are shared out and ordered, then how the notes word what was
 * left out. The note tests mostly feed SortFolder's result to FolderNotes, so they cover the two
 * together.
 */
#include "picture_input/folder_pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rgb565pack {
namespace {

using Names = std::vector<std::string>;

// "a.bmp.txt" shows that only the last extension counts, and ".x.svg" that a hidden file is not
// listed even as a format that is not read. "Icon2.JPG" before "icon10.png" needs numbers compared
// by value and case set aside.
TEST(FolderPicturesTest, PicturesByExtensionHiddenFilesNeither) {
  const FolderPictures sorted = SortFolder(
      {"icon10.png", "notes.txt", ".hidden.png", "Icon2.JPG", ".DS_Store", "logo.webp", "a.bmp.txt",
       "b.gif", "c.jpeg", "d.bmp", "Makefile", ".", "art.SVG", "photo.heic", ".x.svg"});
  EXPECT_EQ(sorted.pictures,
            (Names{"b.gif", "c.jpeg", "d.bmp", "Icon2.JPG", "icon10.png", "logo.webp"}));
  EXPECT_EQ(sorted.not_read, (Names{"art.SVG (SVG)", "photo.heic (HEIC)"}));
  EXPECT_EQ(sorted.left_out, (Names{"a.bmp.txt", "Makefile", "notes.txt"}));
}

TEST(FolderPicturesTest, NotesNameFiveAndCountTheRest) {
  EXPECT_TRUE(FolderNotes("icons", SortFolder({"a.png", ".b"})).empty());
  EXPECT_EQ(FolderNotes("icons", SortFolder({"a.txt", "a.png"})),
            (Names{"left out of icons, not pictures by their names (PNG, JPEG, GIF, WebP, BMP): "
                   "a.txt"}));
  // The sixth and later are counted; a name that could forge a line is quoted.
  EXPECT_EQ(SomeNames({"x\ny", "2", "3", "4", "5", "6", "7"}),
            "'x'$'\\012''y', 2, 3, 4, 5 and 2 more");
  const Names notes = FolderNotes("my icons", SortFolder({"logo.svg", "b", "c.tif"}));
  // An assertion that ends the test, since the lines below index both notes.
  ASSERT_EQ(notes.size(), 2u);
  // rfind from position 0 matches only at the start, so the conversion command that follows is not
  // compared.
  EXPECT_EQ(notes[0].rfind("left out of my icons, in formats that rgb565pack does not read: "
                           "c.tif (TIFF), logo.svg (SVG); convert them to PNG first",
                           0),
            0u)
      << notes[0];
  EXPECT_EQ(notes[1],
            "left out of my icons, not pictures by their names (PNG, JPEG, GIF, WebP, BMP): b");
}

}  // namespace
}  // namespace rgb565pack
