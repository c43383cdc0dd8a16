// The machine's file system on Windows: the C runtime's descriptors (_wopen,
// _read, _write) and, where it has no call of its own, the Win32 API. Paths
// are UTF-8 in the programs, as on every other host, and wide here, so that
// any name Windows can hold can be opened, whatever the code page. Windows
// has no FIFOs or symbolic-link reading here, gives times in seconds, and
// refuses to remove a file that a program has open, which is what InUse asks.
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "files/file_system.h"
#include "files/printable_name.h"

namespace rgb565pack {
namespace {

using StatBuffer = struct _stat64;

// A UTF-8 path as Windows' wide calls take it (bytes that are not UTF-8 become
// U+FFFD, which names no file).
std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string Utf8(const wchar_t* wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return std::string();
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
  utf8.pop_back();  // the terminating zero
  return utf8;
}

// _wstat64 refuses a folder named with a separator at its end ("icons/"), as
// a shell's completion writes it: the separators go, but for a root's.
int StatOf(std::string path, StatBuffer* status) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\') &&
         path[path.size() - 2] != ':') {
    path.pop_back();
  }
  return _wstat64(Wide(path).c_str(), status);
}

FileFacts FactsFrom(const StatBuffer& s) {
  FileFacts facts;
  facts.length = static_cast<uint64_t>(s.st_size);
  const auto type = s.st_mode & _S_IFMT;
  facts.kind = type == _S_IFREG   ? FileFacts::Kind::kRegular
               : type == _S_IFDIR ? FileFacts::Kind::kFolder
                                  : FileFacts::Kind::kOther;
  facts.kind_name = type == _S_IFREG   ? "a regular file"
                    : type == _S_IFDIR ? "a folder"
                                       : "a device";
  facts.changed = s.st_mtime;
  // Owners are not looked at here: owned_by_me stays true, owner unknown, and
  // no folder counts as written by others, so no link is refused for its owner.
  return facts;
}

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

// A failure to lengthen `file`, in Windows's words, with the errno value
// that says its kind: a full disk, a file system that does not lengthen
// files (ENOTSUP), or a failure of the machine.
Status LengthenFailure(const File& file, DWORD error) {
  const int kind = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC
                   : error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
                           error == ERROR_INVALID_FUNCTION
                       ? ENOTSUP
                       : EIO;
  const Status failure = IoFailureSaying("write", file.path(), WindowsReason(error));
  return failure.WithReason(failure.reason(), kind);
}

class Windows final : public FileSystem {
 public:
  Status OpenForReading(const std::string& path, File* file, FileFacts* facts) override {
    *facts = FileFacts();
    // Windows has no FIFOs in its file system; a folder does not open as a file.
    StatBuffer status;
    if (StatOf(path, &status) == 0 && FactsFrom(status).kind != FileFacts::Kind::kRegular) {
      return NotRegularFileAt(path, FactsFrom(status));
    }
    errno = 0;
    const int descriptor = _wopen(Wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (descriptor < 0) return OpenFailure("open", path, errno);
    File opened(descriptor, path);
    if (Status looked = FactsOf(opened, facts); !looked.ok()) return looked;
    if (facts->kind != FileFacts::Kind::kRegular) return NotRegularFileAt(path, *facts);
    *file = std::move(opened);
    return Status::Ok();
  }

  Status ReadAt(const File& file, uint64_t position, uint8_t* bytes, size_t count,
                size_t* got) override {
    *got = 0;
    if (_lseeki64(file.descriptor(), static_cast<__int64>(position), SEEK_SET) < 0) {
      return IoFailure("seek in", file.path(), errno);
    }
    while (*got < count) {
      const size_t asked = std::min<size_t>(count - *got, INT_MAX);
      const int done = _read(file.descriptor(), bytes + *got, static_cast<unsigned>(asked));
      if (done < 0) return IoFailure("read", file.path(), errno);
      if (done == 0) break;  // the end of the file
      *got += static_cast<size_t>(done);
    }
    return Status::Ok();
  }

  Status FactsOf(const File& file, FileFacts* facts) override {
    StatBuffer status;
    if (_fstat64(file.descriptor(), &status) != 0) return IoFailure("read", file.path(), errno);
    *facts = FactsFrom(status);
    return Status::Ok();
  }

  Status CreateNew(const std::string& path, File* file) override {
    // _O_EXCL is CREATE_NEW: it fails on anything already there. While open,
    // the file cannot be removed, which is what InUse asks.
    const int descriptor =
        _wopen(Wide(path).c_str(), _O_WRONLY | _O_BINARY | _O_CREAT | _O_EXCL | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
    if (descriptor < 0) return OpenFailure("create", path, errno);
    *file = File(descriptor, path);
    return Status::Ok();
  }

  Status TryLock(const std::string& path, File* lock, bool* busy) override {
    *busy = false;
    StatBuffer status;
    if (StatOf(path, &status) == 0 && FactsFrom(status).kind != FileFacts::Kind::kRegular) {
      return NotRegularFileAt(path, FactsFrom(status));
    }
    int descriptor = -1;
    errno_t error =
        _wsopen_s(&descriptor, Wide(path).c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                  _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (error == EACCES) {
      // A read-only lock file: a lock needs no more than reading. Where
      // there is none, it was the folder that refused.
      const errno_t read_error =
          _wsopen_s(&descriptor, Wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT,
                    _SH_DENYNO, _S_IREAD);
      if (read_error == ENOENT) return OpenFailure("create", path, error);
      error = read_error;
    }
    if (error != 0) return OpenFailure("open", path, error);
    File file(descriptor, path);
    // A lock on the file's first byte, held by this handle alone: another
    // handle, in this program or another, cannot take it. It never waits.
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    OVERLAPPED at = {};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      const DWORD refused = GetLastError();
      if (refused != ERROR_LOCK_VIOLATION) {
        return IoFailureSaying("lock", path, WindowsReason(refused));
      }
      *busy = true;
      return Status::Ok();
    }
    *lock = std::move(file);
    return Status::Ok();
  }

  // Windows tells no one which program holds a byte of a file locked.
  Status LockHolders(const std::string&, std::vector<LockHolder>* holders) override {
    holders->clear();
    return Status::Ok();
  }

  Status OpenToWriteOver(const std::string& path, File* file) override {
    const int descriptor = _wopen(
        Wide(path).c_str(), _O_WRONLY | _O_BINARY | _O_CREAT | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) return OpenFailure("open", path, errno);
    *file = File(descriptor, path);
    return Status::Ok();
  }

  Status Write(const File& file, const uint8_t* bytes, size_t count) override {
    while (count > 0) {
      const size_t asked = std::min<size_t>(count, INT_MAX);
      const int done = _write(file.descriptor(), bytes, static_cast<unsigned>(asked));
      if (done <= 0) return IoFailure("write", file.path(), done < 0 ? errno : ENOSPC);
      bytes += done;
      count -= static_cast<size_t>(done);
    }
    return Status::Ok();
  }

  // WriteFile at the offset that an OVERLAPPED names: one call, whatever
  // another thread does with the file's own position (which it moves).
  Status WriteAt(const File& file, uint64_t position, const uint8_t* bytes, size_t count) override {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.descriptor()));
    if (handle == INVALID_HANDLE_VALUE) return IoFailure("write", file.path(), EBADF);
    while (count > 0) {
      OVERLAPPED at = {};
      at.Offset = static_cast<DWORD>(position);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      DWORD done = 0;
      const DWORD asked = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
      if (!WriteFile(handle, bytes, asked, &done, &at)) {
        const DWORD error = GetLastError();
        return IoFailure(
            "write", file.path(),
            error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC : EIO);
      }
      if (done == 0) return IoFailure("write", file.path(), ENOSPC);
      bytes += done;
      position += done;
      count -= done;
    }
    return Status::Ok();
  }

  Status CutTo(const File& file, uint64_t length) override {
    const int error = _chsize_s(file.descriptor(), static_cast<__int64>(length));
    return error == 0 ? Status::Ok() : IoFailure("write", file.path(), error);
  }

  // SetEndOfFile at the length, the file's position put back after: the
  // room is allocated, and the valid data length (NTFS, exFAT) stays where
  // it was, so nothing is written now.
  Status Lengthen(const File& file, uint64_t length) override {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.descriptor()));
    if (handle == INVALID_HANDLE_VALUE) return IoFailure("write", file.path(), EBADF);
    LARGE_INTEGER size = {}, position = {}, zero = {}, end = {};
    end.QuadPart = static_cast<LONGLONG>(length);
    if (!GetFileSizeEx(handle, &size) || !SetFilePointerEx(handle, zero, &position, FILE_CURRENT)) {
      return LengthenFailure(file, GetLastError());
    }
    if (static_cast<uint64_t>(size.QuadPart) >= length) return Status::Ok();
    if (!SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
      const DWORD error = GetLastError();
      (void)SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
      return LengthenFailure(file, error);
    }
    if (!SetFilePointerEx(handle, position, nullptr, FILE_BEGIN)) {
      return LengthenFailure(file, GetLastError());
    }
    return Status::Ok();
  }

  // Windows keeps no POSIX permission bits: a replaced file's read-only flag
  // is the only one, and a new file is writable.
  Status SetPermissions(const File&, unsigned) override { return Status::Ok(); }

  Status Sync(const File& file) override {
    if (_commit(file.descriptor()) == 0) return Status::Ok();
    return IoFailure("write", file.path(), errno);
  }

  // Windows writes back on its own; it has no call that only starts it.
  Status StartWriteback(const File&) override { return Status::Ok(); }

  Status Close(File* file) override {
    if (!file->is_open()) return Status::Ok();
    const std::string path = file->path();
    if (_close(file->Release()) == 0) return Status::Ok();
    return IoFailure("write", path, errno);
  }

  Status Look(const std::string& path, FileFacts* facts) override {
    StatBuffer status;
    *facts = FileFacts();
    if (StatOf(path, &status) == 0) {
      *facts = FactsFrom(status);
      return Status::Ok();
    }
    if (errno == ENOENT) return Status::Ok();
    return OpenFailure("open", path, errno);
  }

  Status LookThrough(const std::string& path, FileFacts* facts) override {
    if (Status looked = Look(path, facts);
        !looked.ok() || facts->kind == FileFacts::Kind::kMissing) {
      return looked;  // _wstat64 follows links already
    }
    // Which file it is, as the volume's serial number and the file's index,
    // so that two spellings of one folder are known as one (SameFileAs).
    // Where the system will not say, both stay 0: unknown.
    const HANDLE handle =
        CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Status::Ok();
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(handle, &information) != 0) {
      facts->device = information.dwVolumeSerialNumber;
      facts->inode = (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    }
    CloseHandle(handle);
    return Status::Ok();
  }

  Status Link(const std::string& existing, const std::string& link) override {
    if (CreateHardLinkW(Wide(link).c_str(), Wide(existing).c_str(), nullptr) != 0) {
      return Status::Ok();
    }
    return IoFailureSaying("link", link, WindowsReason(GetLastError()));
  }

  Status ReadLink(const std::string& path, std::string*) override {
    return Status::NotFound(PrintableName(path) + " is not a symbolic link");
  }

  Status Rename(const std::string& from, const std::string& to) override {
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0) {
      return Status::Ok();
    }
    return IoFailureSaying("replace", to, WindowsReason(GetLastError()));
  }

  Status Remove(const std::string& path) override {
    if (_wunlink(Wide(path).c_str()) == 0 || errno == ENOENT) return Status::Ok();
    return IoFailure("remove", path, errno);
  }

  Status InUse(const std::string& path, bool* in_use) override {
    // Opened for reading with no sharing at all: refused while any program
    // has the file open.
    *in_use = false;
    int descriptor = -1;
    const errno_t error = _wsopen_s(&descriptor, Wide(path).c_str(),
                                    _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYRW, _S_IREAD);
    if (error == 0) {
      _close(descriptor);
      return Status::Ok();
    }
    if (error == ENOENT) return Status::Ok();
    if (error == EACCES) {
      // A sharing violation, or a file we may not read: either way not ours to touch.
      *in_use = true;
      return Status::Ok();
    }
    return OpenFailure("open", path, error);
  }

  Status ListFolder(const std::string& path, std::vector<std::string>* names) override {
    names->clear();
    errno = 0;
    struct _wfinddata64i32_t entry;
    const intptr_t search = _wfindfirst64i32(Wide(path + "\\*").c_str(), &entry);
    if (search == -1) return OpenFailure("list", path, errno);
    do {
      const std::string name = Utf8(entry.name);
      if (name != "." && name != "..") names->push_back(name);
    } while (_wfindnext64i32(search, &entry) == 0);
    _findclose(search);
    return Status::Ok();
  }

  Status MakeFolder(const std::string& path) override {
    if (_wmkdir(Wide(path).c_str()) == 0) return Status::Ok();
    const int error = errno;
    StatBuffer status;
    if (error == EEXIST && StatOf(path, &status) == 0) {
      if (FactsFrom(status).kind == FileFacts::Kind::kFolder) return Status::Ok();
      return Status::NotRegularFile("cannot create " + PrintableName(path) +
                                    ": it exists and is not a folder");
    }
    return IoFailure("create", path, error);
  }

  int64_t Now() override { return _time64(nullptr); }

  Status CurrentFolder(std::string* path) override {
    wchar_t* folder = _wgetcwd(nullptr, 0);
    if (folder == nullptr) return IoFailure("find", "the working directory", errno);
    *path = Utf8(folder);
    std::free(folder);
    return Status::Ok();
  }
};

}  // namespace

File::~File() {
  if (descriptor_ >= 0) _close(descriptor_);
}

FileSystem& RealFileSystem() {
  static Windows real;  // holds no state: one is as good as another
  return real;
}

}  // namespace rgb565pack
