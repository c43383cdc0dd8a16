// FolderLock: the lock file that keeps a second run out of a folder while one
// writes there (".rgb565pack.lock"), for rgb565pack's commits and
// rgb565unpack's previews alike.
//
// A run that finds the lock held waits, trying again every 50 ms and never
// blocking in the system, and calls its caller at every try, so that the
// caller can end the wait at once (an interrupt) by giving a failure back.
// After a few seconds the caller is given, once, a line that says who holds
// the lock, as far as the system can tell, and how to end the wait.
//
// Whoever owns the lock file, a user who may write the folder can lock it
// (FileSystem::TryLock). What is not a regular file at the lock's name is
// refused, named as what it is, with the way out; a link is never followed.
// Where the file system cannot lock at all, the run goes on without a lock,
// as runs did before there were locks.
#ifndef RGB565PACK_FILES_FOLDER_LOCK_H_
#define RGB565PACK_FILES_FOLDER_LOCK_H_

#include <functional>
#include <string>

#include "files/file_system.h"
#include "files/status.h"

namespace rgb565pack {

constexpr char kLockName[] = ".rgb565pack.lock";

// What a waiting run is told at each try.
struct LockWait {
  const std::string& folder;  // the folder whose lock another holds
  bool first;                 // the first try of this wait: time to say that it waits
  std::string holders;        // once, after a few seconds: who holds it and the way out
};
// Ok goes on waiting; any other status ends the wait, which gives it back.
using LockWaiting = std::function<Status(const LockWait& wait)>;

// Locks `folder` for the caller: `*lock` holds it until closed. With no
// `waiting`, waits for as long as it takes. `*note` says what the user should
// know of a lock that could not be had (empty where there is nothing to say):
// `*lock` is then closed and Ok is given.
Status LockFolder(FileSystem& files, const std::string& folder, const LockWaiting& waiting,
                  File* lock, std::string* note);

}  // namespace rgb565pack

#endif  // RGB565PACK_FILES_FOLDER_LOCK_H_
