/*
 * Checks splitting and joining of paths with cases that hold whichever separator the host uses.
 */
#include "files/path.h"

#include <gtest/gtest.h>

namespace rgb565pack {
namespace {

TEST(PathTest, SplitsAPathIntoFolderAndName) {
  EXPECT_EQ(FolderOf("./BMP_DATA/TABLE.BIN"), "./BMP_DATA");
  EXPECT_EQ(FolderOf("TABLE.BIN"), ".");
  // The root keeps its slash; stripping it would leave an empty folder.
  EXPECT_EQ(FolderOf("/TABLE.BIN"), "/");
  EXPECT_EQ(FolderOf("a//TABLE.BIN"), "a");
  EXPECT_EQ(NameOf("./BMP_DATA/TABLE.BIN"), "TABLE.BIN");
  EXPECT_EQ(NameOf("TABLE.BIN"), "TABLE.BIN");
  EXPECT_EQ(JoinPath("icons/", "a.png"), "icons/a.png");
  EXPECT_EQ(JoinPath("BMP_DATA", "BMPDATA.BIN"),
            std::string("BMP_DATA") + kPathSeparator + "BMPDATA.BIN");
}

}  // namespace
}  // namespace rgb565pack
