// OutputFile's ways of replacing a file. Links and permission bits are POSIX
// things; under Windows these tests are not built.
#include "files/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

Status WriteFile(const std::string& path, OutputFile::Mode mode, const std::string& text) {
  OutputFile file(16);  // small, so that the text takes several writes
  if (Status opened = file.Open(path, mode); !opened.ok()) return opened;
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

// What dead runs left is removed: files with the tool's exact mark, for the
// names asked, that are regular, this user's and open in no program, whatever
// their dates. Anything else stays: other names, near misses of the mark, a
// folder, a file that a program holds open, another user's file.
TEST(OutputFileTest, RemovesOnlyWhatIsProvablyADeadRunsOwn) {
  TempDir dir;
  for (const char* name : {".TABLE.BIN.rgb565pack-a1B2c3", ".TABLE.BIN.rgb565pack-zzzzzz",
                           ".BMPDATA.BIN.rgb565pack-a1B2c3", ".TABLE.BIN.a1B2c3",
                           ".TABLE.BIN.backup", ".TABLE.BIN.rgb565pack-a-b-c1",
                           ".TABLE.BIN.rgb565pack-toolong", "TABLE.BIN.rgb565pack-a1B2c3",
                           ".TABLE.BIN.rgb565pack-heldop", ".TABLE.BIN.rgb565pack-others"}) {
    WriteBytes(dir / name, "left");
  }
  fs::create_directory(dir / ".TABLE.BIN.rgb565pack-folder");
  fs::last_write_time(dir / ".TABLE.BIN.rgb565pack-zzzzzz",  // a clock that runs ahead
                      fs::file_time_type::clock::now() + std::chrono::hours(24));
  File held;
  ASSERT_TRUE(RealFileSystem().CreateNew(dir / "held", &held).ok());  // marks it in use
  fs::rename(dir / "held", dir / ".TABLE.BIN.rgb565pack-heldop");
  const bool as_root = geteuid() == 0;
  if (as_root) {
    ASSERT_EQ(chown((dir / ".TABLE.BIN.rgb565pack-others").c_str(), 65534, 65534), 0);
  }

  RemoveStaleTemporaries(RealFileSystem(), dir.path().string(), {"TABLE.BIN"});
  std::vector<std::string> expected = {".BMPDATA.BIN.rgb565pack-a1B2c3",
                                       ".TABLE.BIN.a1B2c3",
                                       ".TABLE.BIN.backup",
                                       ".TABLE.BIN.rgb565pack-a-b-c1",
                                       ".TABLE.BIN.rgb565pack-folder",
                                       ".TABLE.BIN.rgb565pack-heldop",
                                       ".TABLE.BIN.rgb565pack-toolong",
                                       "TABLE.BIN.rgb565pack-a1B2c3"};
  if (as_root) expected.push_back(".TABLE.BIN.rgb565pack-others");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir.path()), expected);
}

TEST(OutputFileTest, TellsTemporaryNames) {
  EXPECT_TRUE(IsTemporaryName(".TABLE.BIN.rgb565pack-a1B2c3", "TABLE.BIN"));
  EXPECT_TRUE(IsTemporaryName(".000.bmp.rgb565pack-Zz9Zz9"));
  EXPECT_FALSE(IsTemporaryName(".TABLE.BIN.rgb565pack-a1B2c3", "BMPDATA.BIN"));
  EXPECT_FALSE(IsTemporaryName(".TABLE.BIN.a1B2c3", "TABLE.BIN"));
  EXPECT_FALSE(IsTemporaryName("..rgb565pack-a1B2c3"));
  EXPECT_FALSE(IsTemporaryName(".000.bmp.rgb565pack-a1B2c"));
  EXPECT_FALSE(IsTemporaryName(".000.bmp.rgb565pack-a1B2c3.bak"));
}

// A file system without permission bits (FAT through FUSE) refuses to copy
// them: a note, and the file is written all the same.
TEST(OutputFileTest, PermissionBitsThatCannotBeKeptAreANote) {
  TempDir dir;
  WriteBytes(dir / "TABLE.BIN", "old");
  struct NoPermissionBits : FileSystemWrapper {
    Status SetPermissions(const File& file, unsigned) override {
      return IoFailure("set the permissions of", file.path(), ENOSYS);
    }
  } fat;
  OutputFile file(16, fat);
  ASSERT_TRUE(file.Open(dir / "TABLE.BIN", OutputFile::Mode::kReplace).ok());
  EXPECT_EQ(file.note(), "the permission bits of " + (dir / "TABLE.BIN") +
                             " were not kept: this file system has none (Function not "
                             "implemented)");
  (void)file.Write(reinterpret_cast<const uint8_t*>("new"), 3);
  ASSERT_TRUE(file.Close().ok());
  EXPECT_EQ(ReadBytes(dir / "TABLE.BIN"), "new");
}

}  // namespace
}  // namespace rgb565pack
