// The machine's file system on POSIX hosts (Linux, the BSDs, macOS): plain
// descriptors, pread, and flock locks on the files that CreateNew makes and
// on lock files.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#if defined(__linux__)
#include <pwd.h>
#include <sys/sysmacros.h>  // major(), minor()
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>

#include "files/file_system.h"
#include "files/path.h"
#include "files/printable_name.h"

// Carries out the FileSystem interface with POSIX calls and turns their failures into a Status
// that names the action, the path and usually errno. Opening yields a File that owns its
// descriptor; reads, writes, cuts and syncs then work on that File, and FactsFrom turns stat
// results into FileFacts. CreateNew and Lock leave a flock on the file they hand back, and InUse
// tests for such a lock by trying to take it. The methods keep nothing between calls, so order,
// such as writing, then syncing, then closing, is the caller's business.
static_assert(sizeof(off_t) == 8,
              "file positions must be 64 bits: build with _FILE_OFFSET_BITS=64");

namespace rgb565pack {
namespace {

// `me` is the program's effective user, looked up once: it never changes
// while the program runs, and asking for it again cost a system call a file.
FileFacts FactsFrom(const struct stat& s, uid_t me) {
  FileFacts facts;
  facts.length = static_cast<uint64_t>(s.st_size);
  facts.kind = S_ISREG(s.st_mode)   ? FileFacts::Kind::kRegular
               : S_ISDIR(s.st_mode) ? FileFacts::Kind::kFolder
               : S_ISLNK(s.st_mode) ? FileFacts::Kind::kLink
                                    : FileFacts::Kind::kOther;
  facts.kind_name = S_ISREG(s.st_mode)    ? "a regular file"
                    : S_ISDIR(s.st_mode)  ? "a folder"
                    : S_ISLNK(s.st_mode)  ? "a symbolic link"
                    : S_ISFIFO(s.st_mode) ? "a FIFO"
                    : S_ISCHR(s.st_mode)  ? "a character device"
                    : S_ISBLK(s.st_mode)  ? "a block device"
                    : S_ISSOCK(s.st_mode) ? "a socket"
                                          : "not a regular file";
  facts.permissions = static_cast<unsigned>(s.st_mode & 07777);
  facts.device = static_cast<uint64_t>(s.st_dev);
  facts.inode = static_cast<uint64_t>(s.st_ino);
  facts.owned_by_me = s.st_uid == me;
  facts.owner = static_cast<uint64_t>(s.st_uid);
  facts.writable_by_others = (s.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  facts.names = static_cast<uint64_t>(s.st_nlink);
#if defined(__linux__)
  facts.changed = int64_t{s.st_mtim.tv_sec} * 1000000000 + s.st_mtim.tv_nsec;
#else
  facts.changed = int64_t{s.st_mtime} * 1000000000;
#endif
  return facts;
}

// A missing file is no error: its facts say kMissing.
Status LookWith(int (*stat_call)(const char*, struct stat*), const std::string& path, uid_t me,
                FileFacts* facts) {
  struct stat status;
  *facts = FileFacts();
  if (stat_call(path.c_str(), &status) == 0) {
    *facts = FactsFrom(status, me);
    return Status::Ok();
  }
  if (errno == ENOENT) return Status::Ok();
  return OpenFailure("open", path, errno);
}

// Locks are flock()'s: they belong to one open file, not to the whole
// program as fcntl's do, so that closing another descriptor of the same file
// never drops them, and a second open in the same program is kept out too.
bool TryFlock(int descriptor) { return flock(descriptor, LOCK_EX | LOCK_NB) == 0; }

// Opens the lock file at `path`, making it when missing: read-write where this
// user may, read-only where not (flock needs no more). What is there but not
// a regular file is refused from its lstat, before any open: a FIFO or a
// device could block or do something on opening, and a link is never followed.
Status OpenLockFile(const std::string& path, File* file, bool* read_only) {
  *read_only = false;
  for (int attempt = 0;; ++attempt) {
    struct stat status;
    if (lstat(path.c_str(), &status) == 0) {
      if (!S_ISREG(status.st_mode)) return NotRegularFileAt(path, FactsFrom(status, geteuid()));
      constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
      int descriptor = open(path.c_str(), O_RDWR | kFlags);
      if (descriptor < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        descriptor = open(path.c_str(), O_RDONLY | kFlags);
        *read_only = true;
      }
      if (descriptor < 0 && errno == ENOENT && attempt < 3) continue;  // removed meanwhile
      if (descriptor < 0) return OpenFailure("open", path, errno);
      File opened(descriptor, path);
      if (fstat(descriptor, &status) != 0) return IoFailure("read", path, errno);
      if (!S_ISREG(status.st_mode)) return NotRegularFileAt(path, FactsFrom(status, geteuid()));
      *file = std::move(opened);
      return Status::Ok();
    }
    if (errno != ENOENT) return OpenFailure("open", path, errno);
    const int descriptor =
        open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno == EEXIST && attempt < 3) continue;  // another run made it
    if (descriptor < 0) return OpenFailure("create", path, errno);
    File created(descriptor, path);
    // The umask may have made it this user's alone: everyone who may write
    // the folder must be able to open it too, whatever their group (it holds
    // no bytes, so reading it tells nothing), and to write it where the
    // folder lets them (NFS locks only what is open for writing).
    struct stat folder, made;
    const std::string folder_path = FolderOf(path);
    if (stat(folder_path.c_str(), &folder) == 0 && fstat(descriptor, &made) == 0) {
      mode_t wanted = (made.st_mode & 07777) | S_IRUSR | S_IRGRP | S_IROTH;
      if (folder.st_mode & S_IWGRP) wanted |= S_IRGRP | S_IWGRP;
      if (folder.st_mode & S_IWOTH) wanted |= S_IROTH | S_IWOTH;
      if (wanted != (made.st_mode & 07777)) (void)fchmod(descriptor, wanted);
    }
    *file = std::move(created);
    return Status::Ok();
  }
}

#if defined(__linux__)
// A lock holder's program, user and state, from /proc; what cannot be read
// stays unknown.
void DescribeProcess(LockHolder* holder) {
  const std::string folder = "/proc/" + std::to_string(holder->process);
  if (std::FILE* comm = std::fopen((folder + "/comm").c_str(), "re")) {
    char name[64] = {};
    if (std::fgets(name, sizeof name, comm) != nullptr) {
      holder->program = name;
      while (!holder->program.empty() && holder->program.back() == '\n') {
        holder->program.pop_back();
      }
    }
    std::fclose(comm);
  }
  if (std::FILE* stat_file = std::fopen((folder + "/stat").c_str(), "re")) {
    // "4242 (name) T ...": the state follows the last ')'.
    char text[512] = {};
    const size_t got = std::fread(text, 1, sizeof text - 1, stat_file);
    const std::string line(text, got);
    const size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size()) {
      holder->stopped = line[close + 2] == 'T' || line[close + 2] == 't';
    }
    std::fclose(stat_file);
  }
  struct stat status;
  if (stat(folder.c_str(), &status) == 0) {
    holder->user = std::to_string(status.st_uid);
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(status.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr) {
      holder->user = found->pw_name;
    }
  }
}
#endif

class Posix final : public FileSystem {
 public:
  Status OpenForReading(const std::string& path, File* file, FileFacts* facts) override {
    *facts = FileFacts();
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for ever.
    // It changes nothing for a regular file's reads, so it stays set.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return OpenFailure("open", path, errno);
    // Owns the descriptor from here on, so both early returns below close it and leave the
    // caller's file untouched.
    File opened(descriptor, path);
    // Looked at through the descriptor, so nothing can be swapped in between.
    if (Status looked = FactsOf(opened, facts); !looked.ok()) return looked;
    if (facts->kind != FileFacts::Kind::kRegular) return NotRegularFileAt(path, *facts);
    *file = std::move(opened);
    return Status::Ok();
  }

  // Uses pread, which neither uses nor moves the descriptor's own position. A short count with Ok
  // means the file ended: asking for 10 bytes at 100 in a 106-byte file gets 6, then 0, and
  // returns with *got at 6.
  Status ReadAt(const File& file, uint64_t position, uint8_t* bytes, size_t count,
                size_t* got) override {
    *got = 0;
    while (*got < count) {
      // Some systems, macOS among them, refuse a single transfer larger than INT_MAX, so bigger
      // requests go in several rounds.
      const size_t asked = std::min<size_t>(count - *got, INT_MAX);
      const ssize_t done =
          pread(file.descriptor(), bytes + *got, asked, static_cast<off_t>(position + *got));
      if (done < 0 && errno == EINTR) continue;
      if (done < 0) return IoFailure("read", file.path(), errno);
      if (done == 0) break;  // the end of the file
      *got += static_cast<size_t>(done);
    }
    return Status::Ok();
  }

  Status FactsOf(const File& file, FileFacts* facts) override {
    struct stat status;
    if (fstat(file.descriptor(), &status) != 0) return IoFailure("read", file.path(), errno);
    *facts = FactsFrom(status, me_);
    return Status::Ok();
  }

  Status CreateNew(const std::string& path, File* file) override {
    // O_EXCL fails on anything already there, a link included; O_NOFOLLOW says
    // so twice.
    const int descriptor =
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0) return OpenFailure("create", path, errno);
    (void)TryFlock(descriptor);  // what InUse asks about; a new file is never locked
    *file = File(descriptor, path);
    return Status::Ok();
  }

  Status OpenToRewrite(const std::string& path, File* file, FileFacts* facts) override {
    // O_NOFOLLOW refuses a link (ELOOP); O_NONBLOCK keeps a FIFO from blocking.
    const int descriptor =
        open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return OpenFailure("open", path, errno);
    File opened(descriptor, path);
    struct stat status;
    if (fstat(descriptor, &status) != 0) return IoFailure("read", path, errno);
    *facts = FactsFrom(status, me_);
    if (facts->kind != FileFacts::Kind::kRegular) return NotRegularFileAt(path, *facts);
    *file = std::move(opened);
    return Status::Ok();
  }

  Status CreateNewUnmarked(const std::string& path, File* file) override {
    const int descriptor =
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0) return OpenFailure("create", path, errno);
    *file = File(descriptor, path);
    return Status::Ok();
  }

  Status TryLock(const std::string& path, File* lock, bool* busy) override {
    *busy = false;
    File file;
    bool read_only = false;
    if (Status opened = OpenLockFile(path, &file, &read_only); !opened.ok()) return opened;
    if (!TryFlock(file.descriptor())) {
      if (errno == EWOULDBLOCK || errno == EINTR) {
        *busy = true;
        return Status::Ok();
      }
      if (errno == EBADF && read_only) {
        // NFS emulates flock with fcntl, whose exclusive locks want a
        // descriptor open for writing: here there is no lock to be had.
        const std::string reason =
            "this user may only read it, and this file system locks only files open for writing";
        return Status::IoError("cannot lock " + PrintableName(path) + ": " + reason)
            .WithReason(reason, ENOLCK);
      }
      return IoFailure("lock", path, errno);
    }
    *lock = std::move(file);
    return Status::Ok();
  }

  Status LockHolders(const std::string& path, std::vector<LockHolder>* holders) override {
    holders->clear();
#if defined(__linux__)
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) return Status::Ok();
    // "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF", the device's numbers
    // in hex; a lock that waits has "->" after its number.
    std::FILE* locks = std::fopen("/proc/locks", "re");
    if (locks == nullptr) return Status::Ok();
    char line[256];
    while (std::fgets(line, sizeof line, locks) != nullptr) {
      long long process = 0;
      unsigned major_number = 0, minor_number = 0;
      unsigned long long inode = 0;
      if (std::sscanf(line, "%*d: %*s %*s %*s %lld %x:%x:%llu", &process, &major_number,
                      &minor_number, &inode) != 4) {
        continue;  // a lock that waits, or a line of another shape
      }
      if (major_number != major(status.st_dev) || minor_number != minor(status.st_dev) ||
          inode != static_cast<unsigned long long>(status.st_ino)) {
        continue;
      }
      LockHolder holder;
      holder.process = process > 0 ? process : 0;
      if (holder.process != 0) DescribeProcess(&holder);
      holders->push_back(holder);
    }
    std::fclose(locks);
#else
    (void)path;
#endif
    return Status::Ok();
  }

  // Does not truncate, so old bytes stay until CutTo. Writing 300 bytes over a 1000-byte file
  // leaves the old bytes 300 to 999 in place, which is why OutputFile::Finish cuts to the length
  // written.
  Status OpenToWriteOver(const std::string& path, File* file) override {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0) return OpenFailure("open", path, errno);
    *file = File(descriptor, path);
    return Status::Ok();
  }

  Status Write(const File& file, const uint8_t* bytes, size_t count) override {
    while (count > 0) {
      const ssize_t done = write(file.descriptor(), bytes, std::min<size_t>(count, INT_MAX));
      if (done < 0 && errno == EINTR) continue;
      // A write that returns 0 sets no errno, so it is reported as a full disk instead of being
      // retried for ever.
      if (done <= 0) return IoFailure("write", file.path(), done < 0 ? errno : ENOSPC);
      bytes += done;
      count -= static_cast<size_t>(done);
    }
    return Status::Ok();
  }

  Status WriteAt(const File& file, uint64_t position, const uint8_t* bytes, size_t count) override {
    while (count > 0) {
      const ssize_t done = pwrite(file.descriptor(), bytes, std::min<size_t>(count, INT_MAX),
                                  static_cast<off_t>(position));
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) return IoFailure("write", file.path(), done < 0 ? errno : ENOSPC);
      bytes += done;
      position += static_cast<uint64_t>(done);
      count -= static_cast<size_t>(done);
    }
    return Status::Ok();
  }

  // The write position does not move. After 300 bytes and a cut to 0, the next write through this
  // descriptor lands at 300, behind a gap of zeros.
  Status CutTo(const File& file, uint64_t length) override {
    if (ftruncate(file.descriptor(), static_cast<off_t>(length)) == 0) return Status::Ok();
    return IoFailure("write", file.path(), errno);
  }

  Status Lengthen(const File& file, uint64_t length) override {
    struct stat facts;
    if (fstat(file.descriptor(), &facts) != 0) return IoFailure("write", file.path(), errno);
    if (static_cast<uint64_t>(facts.st_size) >= length) return Status::Ok();
    return CutTo(file, length);
  }

  // Unlike the 0666 given to open, this mode is not reduced by the umask.
  Status SetPermissions(const File& file, unsigned permissions) override {
    if (fchmod(file.descriptor(), static_cast<mode_t>(permissions)) == 0) return Status::Ok();
    return IoFailure("set the permissions of", file.path(), errno);
  }

  Status Sync(const File& file) override {
    if (fsync(file.descriptor()) == 0) return Status::Ok();
    return IoFailure("write", file.path(), errno);
  }

  Status StartWriteback(const File& file) override {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // Offset 0 with length 0 means the whole file. This only starts the writing and promises
    // nothing about data surviving a crash, so a kernel or file system without it is no failure.
    if (sync_file_range(file.descriptor(), 0, 0, SYNC_FILE_RANGE_WRITE) != 0 && errno != ENOSYS &&
        errno != EINVAL) {
      return IoFailure("write", file.path(), errno);
    }
#else
    (void)file;
#endif
    return Status::Ok();
  }

  Status Close(File* file) override {
    if (!file->is_open()) return Status::Ok();
    // Copied while the File is still whole, for the message below.
    const std::string path = file->path();
    // Ownership is given up before closing, so the destructor cannot close the same number again
    // after another open has been given it.
    const int descriptor = file->Release();
    // After a failed close the descriptor is gone all the same (POSIX 2024).
    if (close(descriptor) == 0 || errno == EINTR) return Status::Ok();
    return IoFailure("write", path, errno);
  }

  Status Look(const std::string& path, FileFacts* facts) override {
    return LookWith(lstat, path, me_, facts);
  }

  Status LookThrough(const std::string& path, FileFacts* facts) override {
    return LookWith(stat, path, me_, facts);
  }

  Status Link(const std::string& existing, const std::string& link) override {
    // The parameter hides the system call's name, hence the leading colons.
    if (::link(existing.c_str(), link.c_str()) == 0) return Status::Ok();
    return IoFailure("link", link, errno);
  }

  Status ReadLink(const std::string& path, std::string* target) override {
    std::vector<char> text(256);
    for (;;) {
      const ssize_t length = readlink(path.c_str(), text.data(), text.size());
      if (length < 0) return OpenFailure("read the link", path, errno);
      // readlink cuts a long target silently and adds no terminating zero, so only a result
      // shorter than the buffer is known to be whole. A target of exactly 256 bytes fills the
      // first buffer and is read again with 512.
      if (static_cast<size_t>(length) < text.size()) {
        target->assign(text.data(), static_cast<size_t>(length));
        return Status::Ok();
      }
      text.resize(2 * text.size());
    }
  }

  // Replaces an existing file in one step, but only within one file system. OutputFile therefore
  // makes its temporary file in the target's own folder.
  Status Rename(const std::string& from, const std::string& to) override {
    if (std::rename(from.c_str(), to.c_str()) == 0) return Status::Ok();
    return IoFailure("replace", to, errno);
  }

  Status Remove(const std::string& path) override {
    // A file already gone counts as removed, so two programs may clean up the same name.
    if (unlink(path.c_str()) == 0 || errno == ENOENT) return Status::Ok();
    return IoFailure("remove", path, errno);
  }

  Status InUse(const std::string& path, bool* in_use) override {
    *in_use = false;
    const File file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC),
                    path);
    if (!file.is_open()) return errno == ENOENT ? Status::Ok() : OpenFailure("open", path, errno);
    if (TryFlock(file.descriptor())) return Status::Ok();  // unlocked when it closes
    if (errno != EWOULDBLOCK) return IoFailure("lock", path, errno);
    *in_use = true;
    return Status::Ok();
  }

  Status ListFolder(const std::string& path, std::vector<std::string>* names) override {
    names->clear();
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr) return OpenFailure("list", path, errno);
    // readdir returns null both at the end and on an error, and only errno tells them apart.
    errno = 0;
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names->push_back(name);
    }
    // Saved before closedir can overwrite it. On an error, names keeps the entries read so far.
    const int error = errno;
    closedir(folder);
    if (error != 0) return IoFailure("list", path, error);
    return Status::Ok();
  }

  // Makes one level only: a missing parent is an error. A folder already there is success, even if
  // another program has just made it.
  Status MakeFolder(const std::string& path) override {
    if (mkdir(path.c_str(), 0777) == 0) return Status::Ok();
    // Kept because the stat below may overwrite errno.
    const int error = errno;
    struct stat status;
    // stat follows links, so a link to a folder is accepted as one.
    if (error == EEXIST && stat(path.c_str(), &status) == 0) {
      if (S_ISDIR(status.st_mode)) return Status::Ok();
      return Status::NotRegularFile("cannot create " + PrintableName(path) +
                                    ": it exists and is not a folder");
    }
    return IoFailure("create", path, error);
  }

  // Nanoseconds here, as in the facts' changed field, but the Windows version counts both in
  // seconds. Compare the two with each other, not with a fixed number of units.
  int64_t Now() override {
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
  }

  Status CurrentFolder(std::string* path) override {
    std::vector<char> text(4096);
    while (getcwd(text.data(), text.size()) == nullptr) {
      // ERANGE means the buffer is too small, so it doubles and tries again; anything else is
      // final.
      if (errno != ERANGE) return IoFailure("find", "the working directory", errno);
      text.resize(2 * text.size());
    }
    *path = text.data();
    return Status::Ok();
  }

 private:
  const uid_t me_ = geteuid();  // the program's effective user, which never changes
};

}  // namespace

// Errors are lost here. Code that must know whether its data arrived calls FileSystem::Close
// first, since some file systems report a failed write only at close.
File::~File() {
  if (descriptor_ >= 0) close(descriptor_);
}

FileSystem& RealFileSystem() {
  static Posix real;  // holds nothing but the program's user: one is as good as another
  return real;
}

}  // namespace rgb565pack
