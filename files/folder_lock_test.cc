// LockFolder through the seam: a fake decides what TryLock and LockHolders
// say; the lock file itself is the machine's (end to end: rgb565pack_test.cc).
#include "files/folder_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "files/path.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::TempDir;

// Busy for `busy_tries` tries, then the real lock, or a refusal with `error`.
struct Scripted : FileSystemWrapper {
  Status TryLock(const std::string& path, File* lock, bool* busy) override {
    // The count goes up on every try, busy or not: with busy_tries 2, tries 0 and 1 are busy and
    // the third goes on to the lines below.
    if (tries++ < busy_tries) {
      *busy = true;
      return Status::Ok();
    }
    if (error != 0) return IoFailure("lock", path, error);
    // Takes a real lock on a real file, which is why each case needs a folder of its own.
    return FileSystemWrapper::TryLock(path, lock, busy);
  }
  // Gives the scripted list whatever the path, duplicates included, so that dropping them is left
  // to the code under test.
  Status LockHolders(const std::string&, std::vector<LockHolder>* found) override {
    *found = holders;
    return Status::Ok();
  }
  int busy_tries = 0;
  int error = 0;
  int tries = 0;
  std::vector<LockHolder> holders;
};

// Runs LockFolder once for each row, in real time. Rows with 1000 busy tries never see the lock
// come free: the callback ends them at stop_at_call. The rows that stop at call 70 outlast the 3 s
// before holders are named, since 69 pauses of 50 ms make 3.45 s; the row that stops at call 3 is
// meant to end long before that.
TEST(FolderLockTest, WaitsSaysWhoHoldsItAndEndsWhenTold) {
  const struct {
    const char* what;
    int busy_tries;
    int error;
    int stop_at_call;  // the waiting call that ends the wait (0: none)
    std::vector<LockHolder> holders;
    bool locked;
    std::string note;          // "{lock}" and "{folder}": their paths
    std::string holders_line;  // said once, after a few seconds
    int calls;                 // of `waiting`
  } cases[] = {
      {"free", 0, 0, 0, {}, true, "", "", 0},
      {"busy twice, then free", 2, 0, 0, {}, true, "", "", 2},
      {"ended by the caller", 1000, 0, 3, {}, false, "", "", 3},
      {"no locks on this file system (FAT through FUSE)", 0, EOPNOTSUPP, 0, {}, false, "", "", 0},
      {"no lock to be had (NFS)",
       0,
       ENOLCK,
       0,
       {},
       false,
       "cannot lock {lock}: No locks available; going on without the lock, so nothing keeps "
       "another run out of {folder} meanwhile",
       "",
       0},
      {"held by two programs, one stopped",
       1000,
       0,
       70,
       {{4242, "flock", "bob", false}, {77, "rgb565pack", "", true}, {4242, "flock", "bob", false}},
       false,
       "",
       "still waiting: flock (process 4242, user bob) and rgb565pack (process 77, stopped) hold "
       "{lock}; a stopped program lets go only when it goes on (fg) or ends; end those programs, "
       "or press Ctrl-C to stop waiting",
       70},
      {"held by a program the system does not name",
       1000,
       0,
       70,
       {},
       false,
       "",
       "still waiting: another program holds {lock}; end it, or press Ctrl-C to stop waiting",
       70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const std::string folder = dir.path().string();
    const std::string lock_path = JoinPath(folder, kLockName);
    // Puts the case's real paths into an expected text, which the table cannot know beforehand.
    // Only the first place of each name is filled, so a text may use each one once.
    const auto fill = [&](std::string text) {
      for (const auto& [name, value] :
           {std::pair<std::string, std::string>{"{lock}", lock_path}, {"{folder}", folder}}) {
        if (const size_t at = text.find(name); at != std::string::npos) {
          text.replace(at, name.size(), value);
        }
      }
      return text;
    };
    Scripted files;
    files.busy_tries = c.busy_tries;
    files.error = c.error;
    files.holders = c.holders;
    int calls = 0;
    std::vector<std::string> said;
    File lock;
    std::string note;
    const Status locked = LockFolder(
        files, folder,
        [&](const LockWait& wait) {
          EXPECT_EQ(wait.folder, folder);
          // `calls` goes up only at the end of the callback, so it is still 0 during the first
          // call.
          EXPECT_EQ(wait.first, calls == 0);
          if (!wait.holders.empty()) said.push_back(wait.holders);
          // Counted before comparing, so the first call is 1 and a stop_at_call of 0 never
          // matches.
          return ++calls == c.stop_at_call ? Status::Interrupted("stopped") : Status::Ok();
        },
        &lock, &note);
    // Ok does not mean locked: the rows with EOPNOTSUPP and ENOLCK expect Ok too, and the check of
    // is_open() below tells them from a lock that was taken.
    EXPECT_EQ(locked.ok(), c.stop_at_call == 0) << locked.message();
    if (c.stop_at_call != 0) {
      EXPECT_EQ(locked.message(), "stopped");
    }
    EXPECT_EQ(lock.is_open(), c.locked);
    EXPECT_EQ(note, fill(c.note));
    EXPECT_EQ(calls, c.calls);
    // Comparing the whole list also proves that the line came just once, although more calls
    // follow it before the 70th.
    EXPECT_EQ(said, c.holders_line.empty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{fill(c.holders_line)});
  }
}

}  // namespace
}  // namespace rgb565pack
