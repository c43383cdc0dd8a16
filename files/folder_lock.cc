/*
 * Takes a folder's lock by polling: LockFolder tries, tells its caller while the lock is busy,
 * sleeps and tries again, until it has the lock, the caller ends the wait or a try fails. A failed
 * try goes to Refused, which decides whether the run goes on unlocked (Ok with a closed lock) or
 * stops with a message that names the way out. HoldersLine and Describe only build the text for a
 * long wait. The state of a wait lives in LockFolder's locals, so nothing carries over from one
 * call to the next.
 */
#include "files/folder_lock.h"

#include <cerrno>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "files/path.h"
#include "files/printable_name.h"

namespace rgb565pack {
namespace {

constexpr auto kTryEvery = std::chrono::milliseconds(50);
constexpr auto kNameHoldersAfter = std::chrono::seconds(3);

// "flock (process 4242, user bob)".
std::string Describe(const LockHolder& holder) {
  // Each part brings its own separator only when something stands before it, so any subset reads
  // well: no program name or process number, user bob and stopped gives "a program (user bob,
  // stopped)".
  std::string details;
  if (holder.process != 0) details = "process " + std::to_string(holder.process);
  if (!holder.user.empty()) {
    details += (details.empty() ? "user " : ", user ") + PrintableName(holder.user);
  }
  if (holder.stopped) details += details.empty() ? "stopped" : ", stopped";
  const std::string program = holder.program.empty() ? "a program" : PrintableName(holder.program);
  return details.empty() ? program : program + " (" + details + ")";
}

// Who holds the lock at `path`, and the ways out of the wait.
std::string HoldersLine(FileSystem& files, const std::string& path) {
  std::vector<LockHolder> found;
  if (!files.LockHolders(path, &found).ok()) found.clear();
  std::vector<LockHolder> holders;
  std::set<int64_t> seen;
  for (const LockHolder& holder : found) {
    // A process listed twice is named once, where it first appears. Entries with process 0 have no
    // number to compare, so all of them are kept.
    if (holder.process == 0 || seen.insert(holder.process).second) holders.push_back(holder);
  }
  if (holders.empty()) {
    return "still waiting: another program holds " + PrintableName(path) +
           "; end it, or press Ctrl-C to stop waiting";
  }
  std::string line = "still waiting: ";
  bool stopped = false;
  for (size_t i = 0; i < holders.size(); ++i) {
    line += (i == 0 ? "" : " and ") + Describe(holders[i]);
    stopped = stopped || holders[i].stopped;
  }
  const bool one = holders.size() == 1;
  line += (one ? " holds " : " hold ") + PrintableName(path) + "; ";
  if (stopped) line += "a stopped program lets go only when it goes on (fg) or ends; ";
  return line + "end " + (one ? "that program" : "those programs") +
         ", or press Ctrl-C to stop waiting";
}

// The status for a lock that could not be had, in words that name the lock
// file and the way out; Ok with a note where the run may go on without one.
Status Refused(FileSystem& files, const std::string& folder, const std::string& path,
               const Status& refused, std::string* note) {
  const int error = refused.error_number();
  // The note stays empty here, as LockFolder cleared it before the first try.
  if (IsNotSupported(error)) return Status::Ok();  // FAT and its kind: no locks, as ever
  if (error == ENOLCK) {
    *note = refused.message() +
            "; going on without the lock, so nothing keeps another run out of " +
            PrintableName(folder) + " meanwhile";
    return Status::Ok();
  }
  // The error alone does not tell what stands at the path, so it is looked at now. If that fails,
  // none of the cases below applies and the refusal is given back unchanged.
  FileFacts facts;
  const bool looked = files.Look(path, &facts).ok();
  if (looked && facts.kind != FileFacts::Kind::kRegular &&
      facts.kind != FileFacts::Kind::kMissing) {
    return refused.WithMessage(PrintableName(path) + " is " + facts.kind_name +
                               ", not rgb565pack's lock file: remove it, and the next run makes "
                               "its own");
  }
  if (refused.IsCannotOpen() && looked && facts.kind == FileFacts::Kind::kMissing) {
    // The lock could not be made: the folder refused.
    return refused.WithMessage("cannot create files in " + PrintableName(folder) + ": " +
                               refused.reason());
  }
  if (refused.IsCannotOpen() && looked && facts.kind == FileFacts::Kind::kRegular) {
    return refused.WithMessage(refused.message() + "; every user who writes in " +
                               PrintableName(folder) +
                               " must be able to read it: its owner can allow that (chmod a+r), "
                               "or remove it");
  }
  return refused;
}

}  // namespace

Status LockFolder(FileSystem& files, const std::string& folder, const LockWaiting& waiting,
                  File* lock, std::string* note) {
  note->clear();
  *lock = File();
  const std::string path = JoinPath(folder, kLockName);
  const auto started = std::chrono::steady_clock::now();
  bool named = false;
  for (bool first = true;; first = false) {
    bool busy = false;
    if (Status tried = files.TryLock(path, lock, &busy); !tried.ok()) {
      *lock = File();
      return Refused(files, folder, path, tried, note);
    }
    if (!busy) return Status::Ok();
    if (waiting) {
      LockWait wait{folder, first, ""};
      // Each pause lasts at least 50 ms, so this holds by the 61st try at the latest (60 pauses
      // make 3 s). `named` keeps later tries from asking for the holders again.
      if (!named && std::chrono::steady_clock::now() - started >= kNameHoldersAfter) {
        wait.holders = HoldersLine(files, path);
        named = true;
      }
      // Asked before the pause, so a caller that ends the wait does not sleep once more.
      if (Status go_on = waiting(wait); !go_on.ok()) return go_on;
    }
    std::this_thread::sleep_for(kTryEvery);
  }
}

}  // namespace rgb565pack
