// The machine's file system on POSIX hosts (Linux, the BSDs, macOS): plain
// descriptors, pread, and fcntl locks on the files that CreateNew makes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>

#include "files/file_system.h"
#include "files/printable_name.h"

static_assert(sizeof(off_t) == 8,
              "file positions must be 64 bits: build with _FILE_OFFSET_BITS=64");

namespace rgb565pack {
namespace {

FileFacts FactsFrom(const struct stat& s) {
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
  facts.owned_by_me = s.st_uid == geteuid();
  facts.owner = static_cast<uint64_t>(s.st_uid);
  facts.writable_by_others = (s.st_mode & (S_IWGRP | S_IWOTH)) != 0;
#if defined(__linux__)
  facts.changed = int64_t{s.st_mtim.tv_sec} * 1000000000 + s.st_mtim.tv_nsec;
#else
  facts.changed = int64_t{s.st_mtime} * 1000000000;
#endif
  return facts;
}

// A missing file is no error: its facts say kMissing.
Status LookWith(int (*stat_call)(const char*, struct stat*), const std::string& path,
                FileFacts* facts) {
  struct stat status;
  *facts = FileFacts();
  if (stat_call(path.c_str(), &status) == 0) {
    *facts = FactsFrom(status);
    return Status::Ok();
  }
  if (errno == ENOENT) return Status::Ok();
  return OpenFailure("open", path, errno);
}

// Locks are flock()'s: they belong to one open file, not to the whole
// program as fcntl's do, so that closing another descriptor of the same file
// never drops them, and a second open in the same program is kept out too.
bool TryLock(int descriptor) { return flock(descriptor, LOCK_EX | LOCK_NB) == 0; }

class Posix final : public FileSystem {
 public:
  Status OpenForReading(const std::string& path, File* file, FileFacts* facts) override {
    *facts = FileFacts();
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for ever.
    // It changes nothing for a regular file's reads, so it stays set.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return OpenFailure("open", path, errno);
    File opened(descriptor, path);
    // Looked at through the descriptor, so nothing can be swapped in between.
    if (Status looked = FactsOf(opened, facts); !looked.ok()) return looked;
    if (facts->kind != FileFacts::Kind::kRegular) return NotRegularFileAt(path, *facts);
    *file = std::move(opened);
    return Status::Ok();
  }

  Status ReadAt(const File& file, uint64_t position, uint8_t* bytes, size_t count,
                size_t* got) override {
    *got = 0;
    while (*got < count) {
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
    *facts = FactsFrom(status);
    return Status::Ok();
  }

  Status CreateNew(const std::string& path, File* file) override {
    // O_EXCL fails on anything already there, a link included; O_NOFOLLOW says
    // so twice.
    const int descriptor =
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0) return OpenFailure("create", path, errno);
    (void)TryLock(descriptor);  // what InUse asks about; a new file is never locked
    *file = File(descriptor, path);
    return Status::Ok();
  }

  Status Lock(const std::string& path, bool wait, File* lock, bool* busy) override {
    *busy = false;
    File file(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666), path);
    if (!file.is_open()) return OpenFailure("create", path, errno);
    if (!TryLock(file.descriptor())) {
      if (errno != EWOULDBLOCK) return IoFailure("lock", path, errno);
      if (!wait) {
        *busy = true;
        return Status::Ok();
      }
      while (flock(file.descriptor(), LOCK_EX) != 0) {
        if (errno != EINTR) return IoFailure("lock", path, errno);
      }
    }
    *lock = std::move(file);
    return Status::Ok();
  }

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
      if (done <= 0) return IoFailure("write", file.path(), done < 0 ? errno : ENOSPC);
      bytes += done;
      count -= static_cast<size_t>(done);
    }
    return Status::Ok();
  }

  Status CutTo(const File& file, uint64_t length) override {
    if (ftruncate(file.descriptor(), static_cast<off_t>(length)) == 0) return Status::Ok();
    return IoFailure("write", file.path(), errno);
  }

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
    const std::string path = file->path();
    const int descriptor = file->Release();
    // After a failed close the descriptor is gone all the same (POSIX 2024).
    if (close(descriptor) == 0 || errno == EINTR) return Status::Ok();
    return IoFailure("write", path, errno);
  }

  Status Look(const std::string& path, FileFacts* facts) override {
    return LookWith(lstat, path, facts);
  }

  Status LookThrough(const std::string& path, FileFacts* facts) override {
    return LookWith(stat, path, facts);
  }

  Status Link(const std::string& existing, const std::string& link) override {
    if (::link(existing.c_str(), link.c_str()) == 0) return Status::Ok();
    return IoFailure("link", link, errno);
  }

  Status ReadLink(const std::string& path, std::string* target) override {
    std::vector<char> text(256);
    for (;;) {
      const ssize_t length = readlink(path.c_str(), text.data(), text.size());
      if (length < 0) return OpenFailure("read the link", path, errno);
      if (static_cast<size_t>(length) < text.size()) {
        target->assign(text.data(), static_cast<size_t>(length));
        return Status::Ok();
      }
      text.resize(2 * text.size());
    }
  }

  Status Rename(const std::string& from, const std::string& to) override {
    if (std::rename(from.c_str(), to.c_str()) == 0) return Status::Ok();
    return IoFailure("replace", to, errno);
  }

  Status Remove(const std::string& path) override {
    if (unlink(path.c_str()) == 0 || errno == ENOENT) return Status::Ok();
    return IoFailure("remove", path, errno);
  }

  Status InUse(const std::string& path, bool* in_use) override {
    *in_use = false;
    const File file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC),
                    path);
    if (!file.is_open()) return errno == ENOENT ? Status::Ok() : OpenFailure("open", path, errno);
    if (TryLock(file.descriptor())) return Status::Ok();  // unlocked when it closes
    if (errno != EWOULDBLOCK) return IoFailure("lock", path, errno);
    *in_use = true;
    return Status::Ok();
  }

  Status ListFolder(const std::string& path, std::vector<std::string>* names) override {
    names->clear();
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr) return OpenFailure("list", path, errno);
    errno = 0;
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names->push_back(name);
    }
    const int error = errno;
    closedir(folder);
    if (error != 0) return IoFailure("list", path, error);
    return Status::Ok();
  }

  Status MakeFolder(const std::string& path) override {
    if (mkdir(path.c_str(), 0777) == 0) return Status::Ok();
    const int error = errno;
    struct stat status;
    if (error == EEXIST && stat(path.c_str(), &status) == 0) {
      if (S_ISDIR(status.st_mode)) return Status::Ok();
      return Status::NotRegularFile("cannot create " + PrintableName(path) +
                                    ": it exists and is not a folder");
    }
    return IoFailure("create", path, error);
  }

  int64_t Now() override {
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
  }

  Status CurrentFolder(std::string* path) override {
    std::vector<char> text(4096);
    while (getcwd(text.data(), text.size()) == nullptr) {
      if (errno != ERANGE) return IoFailure("find", "the working directory", errno);
      text.resize(2 * text.size());
    }
    *path = text.data();
    return Status::Ok();
  }
};

}  // namespace

File::~File() {
  if (descriptor_ >= 0) close(descriptor_);
}

FileSystem& RealFileSystem() {
  static Posix real;  // holds no state: one is as good as another
  return real;
}

}  // namespace rgb565pack
