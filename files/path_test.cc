/*
 * Checks the path functions on strings alone, so none of the paths need exist. The first test
 * takes the separator that JoinPath adds from kPathSeparator and so fits each host; the second
 * expects slashes throughout and is built only outside Windows.
 */
#include "files/path.h"

#include <gtest/gtest.h>

namespace rgb565pack {
namespace {

TEST(PathTest, SplitsAPathIntoFolderAndName) {
  EXPECT_EQ(FolderOf("./BMP_DATA/TABLE.BIN"), "./BMP_DATA");
  EXPECT_EQ(FolderOf("TABLE.BIN"), ".");
  EXPECT_EQ(FolderOf("/TABLE.BIN"), "/");
  EXPECT_EQ(FolderOf("a//TABLE.BIN"), "a");
  EXPECT_EQ(NameOf("./BMP_DATA/TABLE.BIN"), "TABLE.BIN");
  EXPECT_EQ(NameOf("TABLE.BIN"), "TABLE.BIN");
  // The folder's own slash serves as the separator, so the result has a slash under Windows too.
  EXPECT_EQ(JoinPath("icons/", "a.png"), "icons/a.png");
  EXPECT_EQ(JoinPath("BMP_DATA", "BMPDATA.BIN"),
            std::string("BMP_DATA") + kPathSeparator + "BMPDATA.BIN");
}

#if !defined(_WIN32)
// The ways that rgb565unpack's pages link to sources, and sources.txt's
// paths: plain absolute paths, then the way from one folder to a file.
TEST(PathTest, FindsTheWayFromAFolderToAFile) {
  EXPECT_EQ(PlainAbsolutePath("/w", "out/../BMP_DATA/./x"), "/w/BMP_DATA/x");
  EXPECT_EQ(PlainAbsolutePath("/w", "/a//b/"), "/a/b");
  // The first ".." takes back w; the other two find nothing left.
  EXPECT_EQ(PlainAbsolutePath("/w", "../../.."), "/");
  const struct {
    const char *from, *to, *way;
  } cases[] = {
      {"/w/BMP_PREVIEW", "/w/BMP_FILE/000.bmp", "../BMP_FILE/000.bmp"},
      {"/w/out", "/w/icons/a b.png", "../icons/a b.png"},
      {"/w", "/w/icons/a.png", "icons/a.png"},
      {"/w/a/b/c", "/x.png", "../../../../x.png"},
      {"/", "/x.png", "x.png"},
      {"/w", "/w", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(RelativeWay(c.from, c.to), c.way) << c.from << " " << c.to;
  EXPECT_EQ(ParentOf("out/"), ".");
  EXPECT_EQ(ParentOf("a/b"), "a");
  // FolderOf alone would give "." again, the same folder.
  EXPECT_EQ(ParentOf("."), "./..");
  EXPECT_EQ(ParentOf("/"), "/");
}
#endif

}  // namespace
}  // namespace rgb565pack
