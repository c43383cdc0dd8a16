#include "files/file_system.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "files/printable_name.h"

#if defined(_WIN32)
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
static_assert(sizeof(off_t) == 8,
              "file positions must be 64 bits: build with _FILE_OFFSET_BITS=64");
#endif

namespace rgb565pack {
namespace {

std::string Reason(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

std::string Says(const char* verb, const std::string& path, int error) {
  return std::string("cannot ") + verb + " " + PrintableName(path) + ": " + Reason(error);
}

}  // namespace

Status IoFailure(const char* verb, const std::string& path, int error) {
  return Status::IoError(Says(verb, path, error));
}

Status OpenFailure(const char* verb, const std::string& path, int error) {
  std::string message = Says(verb, path, error);
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Status::NotFound(std::move(message));
    case EACCES:
    case EPERM:
#if defined(ELOOP)
    case ELOOP:
#endif
      return Status::CannotOpen(std::move(message));
    case EISDIR:
      return Status::NotRegularFile(std::move(message));
    default:
      return Status::IoError(std::move(message));
  }
}

namespace {

#if defined(_WIN32)
using StatBuffer = struct _stat64;
int StatOf(int descriptor, StatBuffer* status) { return _fstat64(descriptor, status); }
int StatOf(const std::string& path, StatBuffer* status) { return _stat64(path.c_str(), status); }
#else
using StatBuffer = struct stat;
int StatOf(int descriptor, StatBuffer* status) { return fstat(descriptor, status); }
#endif

FileFacts FactsFrom(const StatBuffer& s) {
  FileFacts facts;
  facts.length = static_cast<uint64_t>(s.st_size);
#if defined(_WIN32)
  const auto type = s.st_mode & _S_IFMT;
  facts.kind = type == _S_IFREG   ? FileFacts::Kind::kRegular
               : type == _S_IFDIR ? FileFacts::Kind::kFolder
                                  : FileFacts::Kind::kOther;
  facts.kind_name = type == _S_IFREG   ? "a regular file"
                    : type == _S_IFDIR ? "a folder"
                                       : "a device";
  facts.changed = s.st_mtime;
#else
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
#if defined(__linux__)
  facts.changed = int64_t{s.st_mtim.tv_sec} * 1000000000 + s.st_mtim.tv_nsec;
#else
  facts.changed = int64_t{s.st_mtime} * 1000000000;
#endif
#endif
  return facts;
}

Status NotRegular(const std::string& path, const FileFacts& facts) {
  return Status::NotRegularFile(PrintableName(path) + " is " + facts.kind_name +
                                ", not a regular file");
}

#if defined(_WIN32)
// A Windows error code in words, as the system gives it.
std::string WindowsReason(DWORD error) {
  char text[256] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, text, sizeof text, nullptr);
  std::string reason(text, length);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == '.' || reason.back() == ' ')) {
    reason.pop_back();
  }
  return reason.empty() ? "Windows error " + std::to_string(error) : reason;
}
#endif

class Real final : public FileSystem {
 public:
  Status OpenForReading(const std::string& path, File* file, FileFacts* facts) override {
    *facts = FileFacts();
#if defined(_WIN32)
    // Windows has no FIFOs in its file system; a folder does not open as a file.
    StatBuffer status;
    if (StatOf(path, &status) == 0 && FactsFrom(status).kind != FileFacts::Kind::kRegular) {
      return NotRegular(path, FactsFrom(status));
    }
    errno = 0;
    const int descriptor = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for ever.
    // It changes nothing for a regular file's reads, so it stays set.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
    if (descriptor < 0) return OpenFailure("open", path, errno);
    File opened(descriptor, path);
    // Looked at through the descriptor, so nothing can be swapped in between.
    if (Status looked = FactsOf(opened, facts); !looked.ok()) return looked;
    if (facts->kind != FileFacts::Kind::kRegular) return NotRegular(path, *facts);
    *file = std::move(opened);
    return Status::Ok();
  }

  Status ReadAt(const File& file, uint64_t position, uint8_t* bytes, size_t count,
                size_t* got) override {
    *got = 0;
#if defined(_WIN32)
    if (_lseeki64(file.descriptor(), static_cast<__int64>(position), SEEK_SET) < 0) {
      return IoFailure("seek in", file.path(), errno);
    }
#endif
    while (*got < count) {
      const size_t asked = std::min<size_t>(count - *got, INT_MAX);
#if defined(_WIN32)
      const int done = _read(file.descriptor(), bytes + *got, static_cast<unsigned>(asked));
#else
      const ssize_t done =
          pread(file.descriptor(), bytes + *got, asked, static_cast<off_t>(position + *got));
#endif
      if (done < 0 && errno == EINTR) continue;
      if (done < 0) return IoFailure("read", file.path(), errno);
      if (done == 0) break;  // the end of the file
      *got += static_cast<size_t>(done);
    }
    return Status::Ok();
  }

  Status FactsOf(const File& file, FileFacts* facts) override {
    StatBuffer status;
    if (StatOf(file.descriptor(), &status) != 0) return IoFailure("read", file.path(), errno);
    *facts = FactsFrom(status);
    return Status::Ok();
  }

  Status CreateNew(const std::string& path, File* file) override {
#if defined(_WIN32)
    // _O_EXCL is CREATE_NEW: it fails on anything already there.
    const int descriptor =
        _open(path.c_str(), _O_WRONLY | _O_BINARY | _O_CREAT | _O_EXCL | _O_NOINHERIT,
              _S_IREAD | _S_IWRITE);
#else
    // O_EXCL fails on anything already there, a link included; O_NOFOLLOW says
    // so twice.
    const int descriptor =
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
#endif
    if (descriptor < 0) return OpenFailure("create", path, errno);
#if !defined(_WIN32)
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    (void)fcntl(descriptor, F_SETLK, &lock);  // only a courtesy to RemoveIfStale
#endif
    *file = File(descriptor, path);
    return Status::Ok();
  }

  Status OpenToWriteOver(const std::string& path, File* file) override {
#if defined(_WIN32)
    const int descriptor =
        _open(path.c_str(), _O_WRONLY | _O_BINARY | _O_CREAT | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
#else
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
#endif
    if (descriptor < 0) return OpenFailure("open", path, errno);
    *file = File(descriptor, path);
    return Status::Ok();
  }

  Status Write(const File& file, const uint8_t* bytes, size_t count) override {
    while (count > 0) {
      const size_t asked = std::min<size_t>(count, INT_MAX);
#if defined(_WIN32)
      const int done = _write(file.descriptor(), bytes, static_cast<unsigned>(asked));
#else
      const ssize_t done = write(file.descriptor(), bytes, asked);
#endif
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) return IoFailure("write", file.path(), done < 0 ? errno : ENOSPC);
      bytes += done;
      count -= static_cast<size_t>(done);
    }
    return Status::Ok();
  }

  Status CutTo(const File& file, uint64_t length) override {
#if defined(_WIN32)
    const int error = _chsize_s(file.descriptor(), static_cast<__int64>(length));
#else
    const int error = ftruncate(file.descriptor(), static_cast<off_t>(length)) == 0 ? 0 : errno;
#endif
    return error == 0 ? Status::Ok() : IoFailure("write", file.path(), error);
  }

  Status SetPermissions([[maybe_unused]] const File& file,
                        [[maybe_unused]] unsigned permissions) override {
#if !defined(_WIN32)
    if (fchmod(file.descriptor(), static_cast<mode_t>(permissions)) != 0) {
      return IoFailure("set the permissions of", file.path(), errno);
    }
#endif
    return Status::Ok();
  }

  Status Sync(const File& file) override {
#if defined(_WIN32)
    const bool synced = _commit(file.descriptor()) == 0;
#else
    const bool synced = fsync(file.descriptor()) == 0;
#endif
    return synced ? Status::Ok() : IoFailure("write", file.path(), errno);
  }

  Status Close(File* file) override {
    if (!file->is_open()) return Status::Ok();
    const std::string path = file->path();
    const int descriptor = file->Release();
#if defined(_WIN32)
    const bool closed = _close(descriptor) == 0;
#else
    // After a failed close the descriptor is gone all the same (POSIX 2024).
    const bool closed = close(descriptor) == 0 || errno == EINTR;
#endif
    return closed ? Status::Ok() : IoFailure("write", path, errno);
  }

  Status Look(const std::string& path, FileFacts* facts) override {
    StatBuffer status;
#if defined(_WIN32)
    const int result = StatOf(path, &status);
#else
    const int result = lstat(path.c_str(), &status);
#endif
    if (result == 0) {
      *facts = FactsFrom(status);
      return Status::Ok();
    }
    *facts = FileFacts();
    if (errno == ENOENT) return Status::Ok();
    return OpenFailure("open", path, errno);
  }

  Status ReadLink(const std::string& path, std::string* target) override {
#if defined(_WIN32)
    (void)target;
    return Status::NotFound(PrintableName(path) + " is not a symbolic link");
#else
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
#endif
  }

  Status Rename(const std::string& from, const std::string& to) override {
#if defined(_WIN32)
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return Status::Ok();
    return Status::IoError("cannot replace " + PrintableName(to) + ": " +
                           WindowsReason(GetLastError()));
#else
    if (std::rename(from.c_str(), to.c_str()) == 0) return Status::Ok();
    return IoFailure("replace", to, errno);
#endif
  }

  Status Remove(const std::string& path) override {
    errno = 0;
    if (std::remove(path.c_str()) == 0 || errno == ENOENT) return Status::Ok();
    return IoFailure("remove", path, errno);
  }

  Status RemoveIfStale(const std::string& path, int64_t before) override {
#if defined(_WIN32)
    // A file that another program has open cannot be removed on Windows.
    StatBuffer status;
    if (StatOf(path, &status) != 0) return Status::Ok();
    const FileFacts facts = FactsFrom(status);
    if (facts.kind != FileFacts::Kind::kRegular || facts.changed >= before) return Status::Ok();
    return _unlink(path.c_str()) == 0 || errno == ENOENT || errno == EACCES
               ? Status::Ok()
               : IoFailure("remove", path, errno);
#else
    File file(open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), path);
    if (!file.is_open()) return Status::Ok();  // gone, a link, or not ours to remove
    FileFacts facts;
    if (!FactsOf(file, &facts).ok() || facts.kind != FileFacts::Kind::kRegular ||
        facts.changed >= before) {
      return Status::Ok();
    }
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(file.descriptor(), F_SETLK, &lock) != 0) return Status::Ok();  // a run beside us
    if (unlink(path.c_str()) == 0 || errno == ENOENT) return Status::Ok();
    return IoFailure("remove", path, errno);
#endif
  }

  Status ListFolder(const std::string& path, std::vector<std::string>* names) override {
    names->clear();
    errno = 0;
#if defined(_WIN32)
    struct _finddata64i32_t entry;
    const intptr_t search = _findfirst64i32((path + "\\*").c_str(), &entry);
    if (search == -1) return OpenFailure("list", path, errno);
    do {
      names->push_back(entry.name);
    } while (_findnext64i32(search, &entry) == 0);
    _findclose(search);
#else
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr) return OpenFailure("list", path, errno);
    errno = 0;
    while (const dirent* entry = readdir(folder)) names->push_back(entry->d_name);
    const int error = errno;
    closedir(folder);
    if (error != 0) return IoFailure("list", path, error);
#endif
    names->erase(
        std::remove_if(names->begin(), names->end(),
                       [](const std::string& name) { return name == "." || name == ".."; }),
        names->end());
    return Status::Ok();
  }

  Status MakeFolder(const std::string& path) override {
    errno = 0;
#if defined(_WIN32)
    const bool made = _mkdir(path.c_str()) == 0;
#else
    const bool made = mkdir(path.c_str(), 0777) == 0;
#endif
    if (made) return Status::Ok();
    const int error = errno;
    StatBuffer status;
#if defined(_WIN32)
    const bool there = StatOf(path, &status) == 0;
#else
    const bool there = stat(path.c_str(), &status) == 0;
#endif
    if (error == EEXIST && there) {
      if (FactsFrom(status).kind == FileFacts::Kind::kFolder) return Status::Ok();
      return Status::NotRegularFile("cannot create " + PrintableName(path) +
                                    ": it exists and is not a folder");
    }
    return IoFailure("create", path, error);
  }

  int64_t Now() override {
#if defined(_WIN32)
    return _time64(nullptr);
#else
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
#endif
  }
};

}  // namespace

File::~File() {
  if (descriptor_ >= 0) {
#if defined(_WIN32)
    _close(descriptor_);
#else
    close(descriptor_);
#endif
  }
}

File::File(File&& other) noexcept : descriptor_(other.Release()), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    File gone(std::move(*this));
    descriptor_ = other.Release();
    path_ = std::move(other.path_);
  }
  return *this;
}

int File::Release() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return descriptor;
}

FileSystem& RealFileSystem() {
  static Real real;  // holds no state: one is as good as another
  return real;
}

Status FlushStream(std::FILE* stream, const char* name) {
  errno = 0;
  if (std::fflush(stream) == 0 && !std::ferror(stream)) return Status::Ok();
  return IoFailure("write", name, errno);
}

}  // namespace rgb565pack
