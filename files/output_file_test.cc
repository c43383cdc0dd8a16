// OutputFile's ways of replacing a file. Links and permission bits are POSIX
// things; under Windows these tests are not built.
#include "files/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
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

// Owners and shared folders as a test sets them, on the machine's own files:
// each path in `owners` is that user's, the rest are the running user's
// (kMe); the folders in `shared` may be written by others.
class MadeUpOwners : public FileSystemWrapper {
 public:
  static constexpr uint64_t kMe = 1000;
  std::map<std::string, uint64_t> owners;
  std::set<std::string> shared;

  Status Look(const std::string& path, FileFacts* facts) override {
    const fs::path named(path);
    return Patched(FileSystemWrapper::Look(path, facts),
                   fs::weakly_canonical(named.parent_path()) / named.filename(), facts);
  }
  Status LookThrough(const std::string& path, FileFacts* facts) override {
    return Patched(FileSystemWrapper::LookThrough(path, facts), fs::weakly_canonical(path), facts);
  }

 private:
  Status Patched(Status looked, const fs::path& key, FileFacts* facts) {
    if (!looked.ok() || facts->kind == FileFacts::Kind::kMissing) return looked;
    const auto owner = owners.find(key.string());
    facts->owner = owner == owners.end() ? kMe : owner->second;
    facts->owned_by_me = facts->owner == kMe;
    facts->writable_by_others = shared.count(key.string()) != 0;
    return looked;
  }
};

// A link is followed to write where it leads only when its folder is the
// owner's alone, or the link is the running user's or the folder owner's;
// each link on the way counts, and so does a link at the folder's own name.
// A refused one leaves every file as it was.
TEST(OutputFileTest, FollowsOnlyLinksThatNoOtherUserPlanted) {
  constexpr uint64_t kTeamLead = 3000, kMallory = 2000;
  const struct {
    const char* name;
    uint64_t link_owner;
    bool shared_folder;
    const char* hop_owner;  // non-null: the link leads on through team/hop/TABLE.BIN
    bool data_folder_is_link;
    bool followed;
  } cases[] = {
      {"another user's link in a shared folder", kMallory, true, nullptr, false, false},
      {"your own link in a shared folder", MadeUpOwners::kMe, true, nullptr, false, true},
      {"the folder owner's link", kTeamLead, true, nullptr, false, true},
      {"another user's link in a folder that only its owner writes", kMallory, false, nullptr,
       false, true},
      {"your link, then another user's in a shared folder", MadeUpOwners::kMe, true, "mallory",
       false, false},
      {"your link, then the folder owner's", MadeUpOwners::kMe, true, "lead", false, true},
      {"a shared folder's BMP_DATA that is another user's link", kMallory, true, nullptr, true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    const fs::path dir = fs::canonical(temp.path());
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "team" / "hop");
    WriteBytes(dir / "home" / "thesis.txt", "chapter one");
    MadeUpOwners files;
    const fs::path team_data = dir / "team" / "BMP_DATA";
    fs::path link = team_data / "TABLE.BIN";
    if (c.data_folder_is_link) {
      fs::create_directories(dir / "home" / "BMP_DATA");
      fs::create_directory_symlink(dir / "home" / "BMP_DATA", team_data);
      link = dir / "home" / "BMP_DATA" / "TABLE.BIN";  // in the victim's own folder
      fs::create_symlink(dir / "home" / "thesis.txt", link);
    } else {
      fs::create_directories(team_data);
      files.owners[link.string()] = c.link_owner;
      if (c.hop_owner != nullptr) {
        const fs::path hop = dir / "team" / "hop" / "TABLE.BIN";
        fs::create_symlink("../hop/TABLE.BIN", link);
        fs::create_symlink(dir / "home" / "thesis.txt", hop);
        files.owners[hop.string()] = std::string(c.hop_owner) == "lead" ? kTeamLead : kMallory;
        files.owners[(dir / "team" / "hop").string()] = kTeamLead;
        files.shared.insert((dir / "team" / "hop").string());
      } else {
        fs::create_symlink(dir / "home" / "thesis.txt", link);
      }
    }
    files.owners[(dir / "team").string()] = kTeamLead;
    files.owners[team_data.string()] = c.data_folder_is_link ? c.link_owner : kTeamLead;
    if (c.shared_folder) {
      files.shared.insert((dir / "team").string());
      if (!c.data_folder_is_link) files.shared.insert(team_data.string());
    }

    OutputFile file(16, files);
    const Status opened = file.Open(team_data / "TABLE.BIN", OutputFile::Mode::kReplaceLinkTarget);
    if (c.followed) {
      ASSERT_TRUE(opened.ok()) << opened.message();
      (void)file.Write(reinterpret_cast<const uint8_t*>("a table"), 7);
      ASSERT_TRUE(file.Close().ok());
      EXPECT_EQ(ReadBytes(dir / "home" / "thesis.txt"), "a table");
      continue;
    }
    EXPECT_TRUE(opened.IsCannotOpen());
    const std::string refused = c.data_folder_is_link    ? team_data.string()
                                : c.hop_owner != nullptr ? (team_data / "../hop/TABLE.BIN").string()
                                                         : link.string();
    EXPECT_EQ(opened.message(),
              refused +
                  " is a link owned by another user, in a folder that others may write: it is "
                  "not followed, as links there are only when they are yours or the folder "
                  "owner's; remove the link, or make it yourself");
    file.Abandon();
    EXPECT_EQ(ReadBytes(dir / "home" / "thesis.txt"), "chapter one");
    const std::vector<std::string> home = c.data_folder_is_link
                                              ? std::vector<std::string>{"BMP_DATA", "thesis.txt"}
                                              : std::vector<std::string>{"thesis.txt"};
    EXPECT_EQ(Names(dir / "home"), home);
    EXPECT_TRUE(fs::is_symlink(link));
  }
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
