// OutputFile's ways of replacing a file. Links and permission bits are POSIX
// things; under Windows these tests are not built.
#include "files/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

Status WriteFile(const std::string& path, OutputFile::Mode mode, const std::string& text,
                 int64_t stale_before = 0) {
  OutputFile file(16);  // small, so that the text takes several writes
  if (Status opened = file.Open(path, mode, stale_before); !opened.ok()) return opened;
  (void)file.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return file.Close();
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Following links: a link stays a link and its target gets the bytes, with
// its permission bits; a hard link keeps the old bytes.
TEST(OutputFileTest, ReplacesALinksTargetAndKeepsWhatItWas) {
  TempDir dir;
  fs::create_directories(dir.path() / "firmware" / "assets");
  fs::create_directories(dir.path() / "BMP_DATA");
  const fs::path target = dir.path() / "firmware" / "assets" / "TABLE.BIN";
  WriteBytes(target, "old");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  fs::create_hard_link(target, dir.path() / "hard");
  fs::create_symlink("../firmware/assets/TABLE.BIN", dir / "BMP_DATA/TABLE.BIN");  // relative
  ASSERT_TRUE(
      WriteFile(dir / "BMP_DATA/TABLE.BIN", OutputFile::Mode::kReplaceLinkTarget, "a new table")
          .ok());
  EXPECT_TRUE(fs::is_symlink(dir / "BMP_DATA/TABLE.BIN"));
  EXPECT_EQ(ReadBytes(target), "a new table");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(ReadBytes(dir.path() / "hard"), "old");
  EXPECT_EQ(Names(dir.path() / "firmware" / "assets"), std::vector<std::string>{"TABLE.BIN"});

  // A dangling link's target is created.
  fs::create_symlink("made.bin", dir / "BMP_DATA/dangling");
  ASSERT_TRUE(WriteFile(dir / "BMP_DATA/dangling", OutputFile::Mode::kReplaceLinkTarget, "x").ok());
  EXPECT_EQ(ReadBytes(dir / "BMP_DATA/made.bin"), "x");
  EXPECT_TRUE(fs::is_symlink(dir / "BMP_DATA/dangling"));
}

// Replacing a name: a link there is replaced, never written through, and
// nothing is left beside the file on failure.
TEST(OutputFileTest, ReplacesALinkItselfAndLeavesNothingOnFailure) {
  TempDir dir;
  WriteBytes(dir / "outside", "not to be written through");
  fs::create_symlink(dir / "outside", dir / "000.bmp");
  ASSERT_TRUE(WriteFile(dir / "000.bmp", OutputFile::Mode::kReplace, "a preview").ok());
  EXPECT_FALSE(fs::is_symlink(dir / "000.bmp"));
  EXPECT_EQ(ReadBytes(dir / "000.bmp"), "a preview");
  EXPECT_EQ(ReadBytes(dir / "outside"), "not to be written through");

  {
    OutputFile file(16);
    ASSERT_TRUE(file.Open(dir / "000.bmp", OutputFile::Mode::kReplace).ok());
    EXPECT_EQ(Names(dir.path()).size(), 3u);  // the new file is there, beside
  }                                           // abandoned
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"000.bmp", "outside"}));
  EXPECT_EQ(ReadBytes(dir / "000.bmp"), "a preview");
}

// What a killed run left is removed when it is older than this run and of the
// file's own name; anything else stays.
TEST(OutputFileTest, RemovesOnlyStaleNewFilesOfItsOwnName) {
  TempDir dir;
  for (const char* name : {".TABLE.BIN.a1B2c3", ".TABLE.BIN.zzzzzz", ".BMPDATA.BIN.a1B2c3",
                           ".TABLE.BIN.toolong", ".TABLE.BIN.a-b-c1", "TABLE.BIN.a1B2c3"}) {
    WriteBytes(dir / name, "left");
  }
  fs::create_directory(dir / ".TABLE.BIN.folder");
  fs::last_write_time(dir / ".TABLE.BIN.zzzzzz",
                      fs::file_time_type::clock::now() + std::chrono::hours(1));
  const int64_t now = RealFileSystem().Now();
  ASSERT_TRUE(WriteFile(dir / "TABLE.BIN", OutputFile::Mode::kReplaceLinkTarget, "t", now).ok());
  EXPECT_EQ(Names(dir.path()),
            (std::vector<std::string>{".BMPDATA.BIN.a1B2c3", ".TABLE.BIN.a-b-c1",
                                      ".TABLE.BIN.folder", ".TABLE.BIN.toolong",
                                      ".TABLE.BIN.zzzzzz", "TABLE.BIN", "TABLE.BIN.a1B2c3"}));
}

TEST(OutputFileTest, TellsTemporaryNames) {
  EXPECT_TRUE(IsTemporaryName(".TABLE.BIN.a1B2c3", "TABLE.BIN"));
  EXPECT_TRUE(IsTemporaryName(".000.bmp.Zz9Zz9"));
  EXPECT_FALSE(IsTemporaryName(".TABLE.BIN.a1B2c3", "BMPDATA.BIN"));
  EXPECT_FALSE(IsTemporaryName("..a1B2c3"));
  EXPECT_FALSE(IsTemporaryName(".000.bmp.a1B2c"));
}

}  // namespace
}  // namespace rgb565pack
