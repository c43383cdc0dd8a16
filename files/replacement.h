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
//   3. a record of the commit (".rgb565pack-commit", commit_record.h) is put
//      in place in each folder that holds a file of it, naming that folder's
//      files: from here until step 6 the files may be mixed, and the records
//      say so;
//   4. each old file gets a second name (a hard link), so that no rename has
//      to free a file and the renames take no time;
//   5. the new files are renamed over the old ones, in the order they were
//      added (TABLE.BIN last), and the files to remove are removed in turn;
//   6. the records are removed, then the old files' second names.
// A run killed in steps 3 to 6 leaves records: rgb565unpack --check refuses
// the files while one is there (InterruptedCommit), and the next run
// finishes the commit first. A rename that fails in step 5 puts the old files
// back from their second names and removes the records; where that fails too,
// the records stay and the message says which files are new. A file system
// without hard links (FAT) skips step 4: the renames free the old files.
//
// A record is input from whoever may write its folder, and a copy or a move
// of the folder carries it along. The next run acts on it only where it
// names the files that run replaces, in the record's own folder, with their
// marked new files there, and only where every new file still waits or is
// in place already (and, for a commit over several folders, every folder's
// record is there, or none of the renames had begun). This holds whoever
// owns the files, so that the next user who may write the folder finishes a
// killed run of another. A record that is not trusted is never acted on: the
// run says so in a note and goes on, and its own commit replaces it, since
// the run writes every file anew (or finds it as it would write it). A
// record that is a folder cannot be replaced: the run stops and says so.
#ifndef RGB565PACK_FILES_REPLACEMENT_H_
#define RGB565PACK_FILES_REPLACEMENT_H_

#include <functional>
#include <string>
#include <vector>

#include "files/commit_record.h"
#include "files/file_system.h"
#include "files/folder_lock.h"
#include "files/output_file.h"
#include "files/status.h"

namespace rgb565pack {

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
  // turn with the renames, and put back if the commit is undone; a killed
  // commit's record names it with no new file (commit_record.h), and the next
  // run removes it as it finishes that commit. `file` only resolves it.
  void AddRemoval(OutputFile* file, const std::string& path);
  // Resolves every file (refusing a folder, FIFO, device or socket, and two
  // paths to one file), locks their folders (LockFolder: `waiting` is called
  // at each try while another run holds one, and may end the wait with a
  // failure, which Begin gives back), finishes a killed run's commit there,
  // removes dead runs' leftovers, and creates every new file.
  Status Begin(const LockWaiting& waiting = nullptr);
  // After Begin: leaves `file`'s old file as it is (the caller found it as it
  // would write it), removing the new file. A killed commit's entry for it
  // was finished all the same, and its leftovers removed.
  void Leave(OutputFile* file);
  // Commits every file, all of them Finish()ed or not (it finishes them).
  // `at_commit_point` is called once, at the commit point: a failure from it
  // calls the commit off, and is given back, with the old files in place.
  Status Commit(const std::function<Status()>& at_commit_point = nullptr);
  // Removes the new files and unlocks: the old files stay as they were.
  void Abandon();

  // What the user may want to know that is not a failure: a killed run's
  // commit finished, a record not trusted, permission bits that the file
  // system could not keep.
  const std::vector<std::string>& notes() const { return notes_; }
  // Whether a failed commit left the files mixed (and its records in place).
  bool left_mixed() const { return left_mixed_; }

 private:
  struct Entry {
    OutputFile* file;
    std::string path;
    std::string keeper;    // the old file's second name during the commit
    size_t folder = 0;     // in folders_
    bool removal = false;  // removed, not replaced
  };
  struct Folder {
    std::string path;
    FileFacts facts;  // which folder it is, however its path is spelled
    // It held a record that this run did not trust: only a finished commit
    // removes this run's own record from it.
    bool untrusted = false;
    bool recorded = false;  // this run's record is in place there
  };
  size_t FolderFor(const std::string& path);
  Status Lock(const std::vector<std::string>& folders, const LockWaiting& waiting);
  void Unlock();
  Status FinishKilledCommits();
  Status FinishKilledCommit(size_t folder, RecordInFolder* found, size_t parts_here);
  Status WriteRecords();
  // Removes this run's records; with `all`, those that replaced a record not
  // trusted too. Gives the first failure.
  Status RemoveRecords(bool all);
  Status Undo(size_t renamed);

  FileSystem& files_;
  std::vector<Entry> entries_;
  std::vector<Folder> folders_;
  std::vector<File> locks_;
  std::vector<std::string> notes_;
  bool left_mixed_ = false;
};

// Whether the files at `paths` (TABLE.BIN and BMPDATA.BIN, or links to them)
// are in the middle of a commit: a run is committing, or was killed
// committing, or a record that is not trusted is there. Gives the first
// record found in their folders (found->path empty for none).
Status InterruptedCommit(FileSystem& files, const std::vector<std::string>& paths,
                         RecordInFolder* found);

}  // namespace rgb565pack

#endif  // RGB565PACK_FILES_REPLACEMENT_H_
