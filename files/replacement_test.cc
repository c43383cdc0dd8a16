// What the next run does with a commit record that it finds: one planted by
// whoever may write the folder, or carried along by a copy or a move. It acts
// only on its own files in the record's own folder; every other file stays
// byte for byte. Links, FIFOs and owners are POSIX things; under Windows
// these tests are not built.
#include "files/replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files/path.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

// Files whose path holds "othr" are another user's.
struct OthersFiles : FileSystemWrapper {
  Status Look(const std::string& path, FileFacts* facts) override {
    const Status looked = FileSystemWrapper::Look(path, facts);
    if (path.find("othr") != std::string::npos) facts->owned_by_me = false;
    return looked;
  }
};

// A working folder: the pair in BMP_DATA, a picture in BMP_FILE, and files
// of the user's outside, which a record may try to reach.
struct Folders {
  Folders() {
    for (const char* folder : {"BMP_DATA", "BMP_FILE", "victim", "original"}) {
      fs::create_directories(root.path() / folder);
    }
    WriteBytes(Data("TABLE.BIN"), "old table");
    WriteBytes(Data("BMPDATA.BIN"), "old data");
    WriteBytes(Data("thesis-othr.txt"), "another user's thesis");
    WriteBytes(root / "BMP_FILE/000.bmp", "a source picture");
    for (const char* name : {"payload", "target", "keep"}) {
      WriteBytes(root / (std::string("victim/") + name), std::string("the user's ") + name);
    }
  }
  std::string Data(const std::string& name = "") const {
    return name.empty() ? root / "BMP_DATA" : root / ("BMP_DATA/" + name);
  }
  std::string Record() const { return Data(kCommitRecordName); }
  TempDir root;
};

// Every file and link under `folder` but the tool's own in BMP_DATA (the
// pair, the record, the lock and their marked names), with its bytes or
// where it points.
std::map<std::string, std::string> OthersThan(const Folders& folders) {
  std::map<std::string, std::string> files;
  for (auto entry = fs::recursive_directory_iterator(folders.root.path());
       entry != fs::recursive_directory_iterator(); ++entry) {
    const fs::path path = entry->path();
    const std::string name = path.filename().string();
    const bool tools =
        path.parent_path() == folders.Data() &&
        (name == "TABLE.BIN" || name == "BMPDATA.BIN" || name == kCommitRecordName ||
         name == kLockName || IsTemporaryName(name, "TABLE.BIN") ||
         IsTemporaryName(name, "BMPDATA.BIN") || IsTemporaryName(name, kCommitRecordName));
    if (tools) continue;
    const std::string key = fs::relative(path, folders.root.path()).string();
    if (entry->is_symlink()) {
      files[key] = "link to " + fs::read_symlink(path).string();
    } else if (entry->is_regular_file()) {
      files[key] = ReadBytes(path);
    } else {
      files[key] = "not a file";
    }
  }
  return files;
}

CommitRecord Record(std::vector<CommitRecord::Entry> entries) {
  CommitRecord record;
  record.id = "planted";
  record.entries = std::move(entries);
  return record;
}

// What a run killed in its commit leaves in `folder`: the new files and
// the old TABLE.BIN's second name, or with `renamed`, the new pair in place,
// its record still there.
void KilledCommit(const std::string& folder, bool renamed, const std::string& mark = "killed") {
  fs::create_directories(folder);
  const std::string table = JoinPath(folder, "TABLE.BIN"), data = JoinPath(folder, "BMPDATA.BIN");
  const std::string new_table = JoinPath(folder, ".TABLE.BIN.rgb565pack-" + mark);
  const std::string new_data = JoinPath(folder, ".BMPDATA.BIN.rgb565pack-" + mark);
  WriteBytes(renamed ? table : new_table, "the killed run's table");
  WriteBytes(renamed ? data : new_data, "the killed run's data");
  if (!renamed) {
    WriteBytes(table, "old table");
    WriteBytes(data, "old data");
    fs::create_hard_link(table, JoinPath(folder, ".TABLE.BIN.rgb565pack-keeper"));
  }
  FileFacts table_facts, data_facts;
  ASSERT_TRUE(RealFileSystem().Look(renamed ? table : new_table, &table_facts).ok());
  ASSERT_TRUE(RealFileSystem().Look(renamed ? data : new_data, &data_facts).ok());
  WriteBytes(JoinPath(folder, kCommitRecordName),
             CommitRecordText(Record(
                 {{"BMPDATA.BIN", NameOf(new_data), "", data_facts.length, data_facts.changed},
                  {"TABLE.BIN", NameOf(new_table), renamed ? "" : ".TABLE.BIN.rgb565pack-keeper",
                   table_facts.length, table_facts.changed}})));
}

// The pair replaced as a run of rgb565pack does it.
Status ReplacePair(FileSystem& files, const std::string& folder, std::vector<std::string>* notes) {
  OutputFile data(64, files), table(64, files);
  Replacement replacement(files);
  replacement.Add(&data, JoinPath(folder, "BMPDATA.BIN"));
  replacement.Add(&table, JoinPath(folder, "TABLE.BIN"));
  if (Status begun = replacement.Begin(); !begun.ok()) return begun;
  *notes = replacement.notes();
  (void)data.Write(reinterpret_cast<const uint8_t*>("new data"), 8);
  (void)table.Write(reinterpret_cast<const uint8_t*>("new table"), 9);
  return replacement.Commit();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Each planted or carried record: --check refuses the pair under it, saying
// whether it is trusted; the next run finishes it only where it is its own
// commit, in its own folder, and otherwise says so and replaces it with its
// commit. Nothing but the tool's own files in BMP_DATA ever changes.
TEST(ReplacementTest, ARecordActsOnlyOnItsOwnFilesInItsOwnFolder) {
  const struct {
    const char* what;
    std::function<void(const Folders&)> plant;
    const char* doubt;      // in --check's words and the run's note; nullptr: trusted
    const char* note;       // the run's note for a trusted record
    bool run_only = false;  // a doubt that only the run has: it knows which files it replaces
  } cases[] = {
      {"an old record of absolute paths",
       [](const Folders& f) {
         WriteBytes(f.Record(), "rgb565pack commit 1\n" + (f.root / "victim/payload") +
                                    std::string(1, '\0') + (f.root / "victim/target") +
                                    std::string(1, '\0') + (f.root / "victim/keep") +
                                    std::string(1, '\0'));
       },
       "another version of rgb565pack wrote it", nullptr},
      {"absolute paths",
       [](const Folders& f) {
         WriteBytes(f.Record(),
                    CommitRecordText(Record({{f.root / "victim/target", f.root / "victim/payload",
                                              f.root / "victim/keep", 0, 0}})));
       },
       "which is not a file in its own folder", nullptr},
      {"names in the parent folder",
       [](const Folders& f) {
         WriteBytes(f.Record(), CommitRecordText(
                                    Record({{"../victim/target", "../victim/payload", "", 0, 0}})));
       },
       "it names ../victim/target, which is not a file in its own folder", nullptr},
      {"TABLE.BIN over a source picture",
       [](const Folders& f) {
         WriteBytes(f.Record(),
                    CommitRecordText(Record({{"../BMP_FILE/000.bmp", "TABLE.BIN", "", 0, 0}})));
       },
       "which is not a file in its own folder", nullptr},
      {"a new file that is not the target's mark",
       [](const Folders& f) {
         WriteBytes(f.Record(),
                    CommitRecordText(Record({{"TABLE.BIN", "thesis-othr.txt", "", 0, 0}})));
       },
       "which is not that file's mark", nullptr},
      {"another user's file, with its mark",
       [](const Folders& f) {
         WriteBytes(f.Data(".thesis-othr.txt.rgb565pack-plant1"), "planted");
         WriteBytes(f.Record(),
                    CommitRecordText(Record(
                        {{"thesis-othr.txt", ".thesis-othr.txt.rgb565pack-plant1", "", 7, 0}})));
       },
       "which is not a file that this run replaces", nullptr, true},
      {"another user's file to remove",
       [](const Folders& f) {
         WriteBytes(f.Record(), CommitRecordText(Record({{"thesis-othr.txt", "", "", 0, 0}})));
       },
       "which is not a file that this run removes", nullptr, true},
      {"TABLE.BIN to remove, which a run that then failed would lose",
       [](const Folders& f) {
         WriteBytes(f.Record(), CommitRecordText(Record({{"TABLE.BIN", "", "", 0, 0}})));
       },
       "which is not a file that this run removes", nullptr, true},
      {"a new file that is a link",
       [](const Folders& f) {
         fs::create_symlink("../victim/payload", f.Data(".TABLE.BIN.rgb565pack-linked"));
         WriteBytes(
             f.Record(),
             CommitRecordText(Record({{"TABLE.BIN", ".TABLE.BIN.rgb565pack-linked", "", 0, 0}})));
       },
       "is a symbolic link, not the new file that it names", nullptr},
      {"a record that is a link",
       [](const Folders& f) {
         KilledCommit(f.root / "victim", false);
         fs::create_symlink("../victim/.rgb565pack-commit", f.Record());
       },
       "it is a symbolic link, not a file that rgb565pack writes", nullptr},
      {"a record that is a FIFO",
       [](const Folders& f) { ASSERT_EQ(mkfifo(f.Record().c_str(), 0644), 0); },
       "it is a FIFO, not a file that rgb565pack writes", nullptr},
      {"a record cut short",
       [](const Folders& f) {
         KilledCommit(f.Data(), false);
         const std::string whole = ReadBytes(f.Record());
         WriteBytes(f.Record(), whole.substr(0, whole.size() - 3));
       },
       "it is cut short", nullptr},
      {"another user's killed commit",
       [](const Folders& f) { KilledCommit(f.Data(), false, "othr01"); }, nullptr,
       "finished the replace of the files in {data} that a killed run had left half done"},
      {"a folder copied during a commit",
       [](const Folders& f) {
         KilledCommit(f.root / "original", false);
         fs::remove_all(f.Data());
         fs::copy(f.root / "original", f.Data(), fs::copy_options::recursive);
       },
       nullptr, "finished the replace of the files in {data} that a killed run had left half done"},
      {"a folder copied after the renames, before the record went",
       [](const Folders& f) {
         KilledCommit(f.root / "original", true);
         fs::remove_all(f.Data());
         fs::copy(f.root / "original", f.Data(), fs::copy_options::recursive);
         for (const char* name : {"TABLE.BIN", "BMPDATA.BIN"}) {  // as cp does, without -a
           fs::last_write_time(f.Data(name),
                               fs::last_write_time(f.Data(name)) - std::chrono::hours(1));
         }
       },
       "a copy or a move of the folder during a replace may have carried the record here", nullptr},
      {"a folder copied with some new files lost",
       [](const Folders& f) {
         KilledCommit(f.Data(), false);
         fs::remove(f.Data(".TABLE.BIN.rgb565pack-killed"));
       },
       "the new TABLE.BIN that it names is not there", nullptr},
      {"a folder moved during a commit",
       [](const Folders& f) {
         KilledCommit(f.root / "moved", false);
         fs::remove_all(f.Data());
         fs::rename(f.root / "moved", f.Data());
       },
       nullptr, "finished the replace of the files in {data} that a killed run had left half done"},
      {"a folder moved after the renames",
       [](const Folders& f) {
         KilledCommit(f.root / "moved", true);
         fs::remove_all(f.Data());
         fs::rename(f.root / "moved", f.Data());
       },
       nullptr, "removed the record of a replace in {data} that a killed run had finished"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folders folders;
    c.plant(folders);
    const auto others = OthersThan(folders);
    OthersFiles files;
    RecordInFolder found;
    ASSERT_TRUE(
        InterruptedCommit(files, {folders.Data("TABLE.BIN"), folders.Data("BMPDATA.BIN")}, &found)
            .ok());
    EXPECT_EQ(found.path, folders.Record());
    std::vector<std::string> notes;
    ASSERT_TRUE(ReplacePair(files, folders.Data(), &notes).ok());
    if (c.doubt != nullptr) {
      EXPECT_NE(found.doubt.find(c.run_only ? "" : c.doubt), std::string::npos) << found.doubt;
      ASSERT_EQ(notes.size(), 1u) << Joined(notes);
      EXPECT_EQ(notes[0].find(folders.Record() + " is a record of a replace that rgb565pack does "
                                                 "not trust: "),
                0u)
          << notes[0];
      EXPECT_NE(notes[0].find(c.doubt), std::string::npos) << notes[0];
      EXPECT_NE(notes[0].find("nothing it names was acted on"), std::string::npos) << notes[0];
    } else {
      EXPECT_EQ(found.doubt, "");
      std::string note = c.note;
      note.replace(note.find("{data}"), 6, folders.Data());
      EXPECT_EQ(Joined(notes), note + "\n");
      // The killed run's new files were renamed (another user's stay otherwise).
      for (const std::string& name : testing::SortedNames(folders.Data())) {
        EXPECT_FALSE(IsTemporaryName(name)) << name;
      }
    }
    EXPECT_EQ(OthersThan(folders), others);
    EXPECT_EQ(ReadBytes(folders.Data("TABLE.BIN")), "new table");
    EXPECT_EQ(ReadBytes(folders.Data("BMPDATA.BIN")), "new data");
    EXPECT_FALSE(fs::exists(fs::symlink_status(folders.Record())));
  }
}

// A record that is a folder cannot be replaced by a commit: the run stops
// before it creates anything, and says what it is and what to do.
TEST(ReplacementTest, ARecordThatIsAFolderIsNamedWithTheWayOut) {
  Folders folders;
  fs::create_directory(folders.Record());
  std::vector<std::string> notes;
  const Status begun = ReplacePair(RealFileSystem(), folders.Data(), &notes);
  EXPECT_EQ(begun.message(), folders.Record() +
                                 " is a record of a replace that rgb565pack does not trust: it is "
                                 "a folder, not a file that rgb565pack writes; remove it, after a "
                                 "look at what it holds, then run again");
  EXPECT_EQ(ReadBytes(folders.Data("TABLE.BIN")), "old table");
  RecordInFolder found;
  ASSERT_TRUE(InterruptedCommit(RealFileSystem(), {folders.Data("TABLE.BIN")}, &found).ok());
  EXPECT_TRUE(found.is_folder);
}

// Where the pair's files are links into two folders, each folder gets a
// record of its own files. A kill between the two records leaves a commit
// that had not begun: the next run calls it off, and the old files stay.
TEST(ReplacementTest, ACommitOverTwoFoldersIsFinishedOnlyWhole) {
  Folders folders;
  fs::create_directories(folders.root.path() / "tables");
  fs::rename(folders.Data("TABLE.BIN"), folders.root / "tables/TABLE.BIN");
  fs::create_symlink("../tables/TABLE.BIN", folders.Data("TABLE.BIN"));
  // Dies on the second record's rename into place.
  struct DiesAtTheSecondRecord : FileSystemWrapper {
    int records = 0;
    bool dead = false;
    Status Rename(const std::string& from, const std::string& to) override {
      if (NameOf(to) == kCommitRecordName && ++records == 2) dead = true;
      return dead ? IoFailure("replace", to, EIO) : FileSystemWrapper::Rename(from, to);
    }
    Status Remove(const std::string& path) override {
      return dead ? IoFailure("remove", path, EIO) : FileSystemWrapper::Remove(path);
    }
  } dying;
  std::vector<std::string> notes;
  EXPECT_FALSE(ReplacePair(dying, folders.Data(), &notes).ok());
  // BMP_DATA's record is in place; that of the tables' folder is not.
  RecordInFolder found;
  ASSERT_TRUE(InterruptedCommit(RealFileSystem(),
                                {folders.Data("TABLE.BIN"), folders.Data("BMPDATA.BIN")}, &found)
                  .ok());
  EXPECT_EQ(found.path, folders.Record());
  EXPECT_EQ(found.doubt, "");
  // The next run fails before its commit point: what it leaves is the old pair.
  struct FailsToWrite : FileSystemWrapper {
    Status Write(const File& file, const uint8_t*, size_t) override {
      return IoFailure("write", file.path(), EIO);
    }
  } failing;
  EXPECT_FALSE(ReplacePair(failing, folders.Data(), &notes).ok());
  EXPECT_EQ(Joined(notes), "called off the replace of the files in " + folders.Data() +
                               " that a killed run had not begun: the old files stay\n");
  EXPECT_EQ(ReadBytes(folders.Data("TABLE.BIN")), "old table");
  EXPECT_EQ(ReadBytes(folders.Data("BMPDATA.BIN")), "old data");
  ASSERT_TRUE(InterruptedCommit(RealFileSystem(),
                                {folders.Data("TABLE.BIN"), folders.Data("BMPDATA.BIN")}, &found)
                  .ok());
  EXPECT_EQ(found.path, "");
  // A whole commit over both folders goes through, and leaves no record.
  ASSERT_TRUE(ReplacePair(RealFileSystem(), folders.Data(), &notes).ok());
  EXPECT_EQ(ReadBytes(folders.Data("TABLE.BIN")), "new table");
  EXPECT_TRUE(fs::is_symlink(folders.Data("TABLE.BIN")));
  EXPECT_EQ(testing::SortedNames(folders.root / "tables"),
            (std::vector<std::string>{".rgb565pack.lock", "TABLE.BIN"}));
  EXPECT_EQ(testing::SortedNames(folders.Data()),
            (std::vector<std::string>{".rgb565pack.lock", "BMPDATA.BIN", "TABLE.BIN",
                                      "thesis-othr.txt"}));
}

}  // namespace
}  // namespace rgb565pack
