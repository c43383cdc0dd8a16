// Replacement: new files put in place of old ones as one change, so that the
// old set or the new set is there, and when a kill leaves them mixed, every
// reader can tell and the next run puts it right.
//
// Each file is written as a new file beside the one it replaces (OutputFile's
// kReplaceLinkTarget: a link's final target is replaced), in folders that
// the run holds locked (".rgb565pack.lock") from before its first new file
// until its last rename: a second run waits, so that two runs never mix
// their files or remove each other's. Holding the lock, a run first finishes
// a commit that a killed run left there, then removes what dead runs left:
// files with the tool's mark that are this user's and open in no program.
//
// The commit, once every file is written:
//   1. each new file is closed, its writeback started;
//   2. the commit point: the caller may still call it off (an interrupt), and
//      the old files stay; after it, the commit goes through whatever comes;
//   3. a record of the commit (".rgb565pack-commit") is put in place beside
//      the last file (TABLE.BIN): from here until step 6 the files may be
//      mixed, and the record says so;
//   4. each old file gets a second name (a hard link), so that no rename has
//      to free a file and the renames take no time;
//   5. the new files are renamed over the old ones, in the order they were
//      added (TABLE.BIN last), and the files to remove are removed there;
//   6. the record is removed, then the old files' second names.
// A run killed in steps 3 to 6 leaves the record: rgb565unpack --check
// refuses the files while it is there (InterruptedCommit), and the next run
// finishes the commit first. A rename that fails in step 5 puts the old files
// back from their second names and removes the record; where that fails too,
// the record stays and the message says which files are new. A file system
// without hard links (FAT) skips step 4: the renames free the old files.
#ifndef RGB565PACK_FILES_REPLACEMENT_H_
#define RGB565PACK_FILES_REPLACEMENT_H_

#include <functional>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/output_file.h"
#include "files/status.h"

namespace rgb565pack {

// The names that the tool keeps beside the files it replaces.
constexpr char kLockName[] = ".rgb565pack.lock";
constexpr char kCommitRecordName[] = ".rgb565pack-commit";

class Replacement {
 public:
  explicit Replacement(FileSystem& files = RealFileSystem());
  ~Replacement();  // abandons what was not committed
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Adds a file to replace with `file`'s bytes: `path`, or a link's final
  // target. `file` stays the caller's; Begin opens it.
  void Add(OutputFile* file, const std::string& path);
  // Adds a file that the new set does not have: the file at `path` (or a
  // link's final target), if there is one, is removed in the commit, in
  // turn with the renames, and put back if the commit is undone. `file` only
  // resolves it: nothing is written.
  void AddRemoval(OutputFile* file, const std::string& path);
  // Resolves every file (refusing a folder, FIFO, device or socket, and two
  // paths to one file), locks their folders (calling `waiting` with a folder
  // before waiting for another run that holds it), finishes a killed run's
  // commit there, removes dead runs' leftovers, and creates every new file.
  Status Begin(const std::function<void(const std::string& folder)>& waiting = nullptr);
  // Commits every file, all of them Finish()ed or not (it finishes them).
  // `at_commit_point` is called once, at the commit point: a failure from it
  // calls the commit off, and is given back, with the old files in place.
  Status Commit(const std::function<Status()>& at_commit_point = nullptr);
  // Removes the new files and unlocks: the old files stay as they were.
  void Abandon();

  // What the user may want to know that is not a failure: a killed run's
  // commit finished, permission bits that the file system could not keep.
  const std::vector<std::string>& notes() const { return notes_; }
  // Whether a failed commit left the files mixed (and its record in place).
  bool left_mixed() const { return left_mixed_; }

 private:
  struct Entry {
    OutputFile* file;
    std::string path;
    std::string keeper;  // the old file's second name during the commit
    bool removal;        // removed, not replaced
  };
  Status Lock(const std::vector<std::string>& folders,
              const std::function<void(const std::string&)>& waiting);
  void Unlock();
  Status WriteRecord(const std::string& folder);
  Status Undo(size_t renamed);

  FileSystem& files_;
  std::vector<Entry> entries_;
  std::vector<File> locks_;
  std::string record_;  // the commit's record while it is in place
  std::vector<std::string> notes_;
  bool left_mixed_ = false;
};

// Whether the files at `path` (TABLE.BIN, or a link to it) are in the middle
// of a commit: a run is committing, or was killed committing. Gives the
// record's path in `*record`, or empty.
Status InterruptedCommit(FileSystem& files, const std::string& path, std::string* record);

}  // namespace rgb565pack

#endif  // RGB565PACK_FILES_REPLACEMENT_H_
