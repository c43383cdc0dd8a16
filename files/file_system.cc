#include "files/file_system.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <direct.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#undef ReplaceFile  // windows.h's own, a macro for ReplaceFileA
#else
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
static_assert(sizeof(off_t) == 8,
              "file positions must be 64 bits: build with _FILE_OFFSET_BITS=64");
#endif

namespace rgb565pack {
namespace {

#if defined(_WIN32)
using StatBuffer = struct _stat64;
int StatOf(int descriptor, StatBuffer* status) { return _fstat64(descriptor, status); }
int StatOf(const std::string& path, StatBuffer* status) { return _stat64(path.c_str(), status); }
bool IsRegular(const StatBuffer& s) { return (s.st_mode & _S_IFMT) == _S_IFREG; }
bool IsFolder(const StatBuffer& s) { return (s.st_mode & _S_IFMT) == _S_IFDIR; }
const char* KindOf(const StatBuffer& s) { return IsFolder(s) ? "a folder" : "a device"; }
#else
using StatBuffer = struct stat;
int StatOf(int descriptor, StatBuffer* status) { return fstat(descriptor, status); }
int StatOf(const std::string& path, StatBuffer* status) { return stat(path.c_str(), status); }
bool IsRegular(const StatBuffer& s) { return S_ISREG(s.st_mode); }
bool IsFolder(const StatBuffer& s) { return S_ISDIR(s.st_mode); }
const char* KindOf(const StatBuffer& s) {
  if (S_ISDIR(s.st_mode)) return "a folder";
  if (S_ISFIFO(s.st_mode)) return "a FIFO";
  if (S_ISCHR(s.st_mode)) return "a character device";
  if (S_ISBLK(s.st_mode)) return "a block device";
  if (S_ISSOCK(s.st_mode)) return "a socket";
  return "not a regular file";
}
#endif

Status NotRegular(const std::string& path, const StatBuffer& status) {
  return Status::Error(Status::Code::kNotRegularFile,
                       path + " is " + KindOf(status) + ", not a regular file");
}

}  // namespace

Status SystemError(const char* verb, const std::string& path, int error) {
  const bool opening = std::strcmp(verb, "open") == 0;
  const Status::Code code = !opening          ? Status::Code::kIoError
                            : error == ENOENT ? Status::Code::kNotFound
                                              : Status::Code::kCannotOpen;
  return Status::Error(code, std::string("cannot ") + verb + " " + path + ": " +
                                 (error != 0 ? std::strerror(error) : "unknown error"));
}

Status OpenForReading(const std::string& path, std::FILE** file, uint64_t* length) {
  *file = nullptr;
  *length = 0;
  StatBuffer status;
#if defined(_WIN32)
  // Windows has no FIFOs in its file system; a folder does not open with fopen.
  if (StatOf(path, &status) == 0 && !IsRegular(status)) return NotRegular(path, status);
  errno = 0;
  std::FILE* opened = std::fopen(path.c_str(), "rb");
  if (opened == nullptr) return SystemError("open", path, errno);
  if (StatOf(_fileno(opened), &status) != 0 || !IsRegular(status)) {
    std::fclose(opened);
    return Status::Error(Status::Code::kNotRegularFile, path + " is not a regular file");
  }
#else
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for ever.
  // It is looked at through the descriptor, so nothing can be swapped in between.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) return SystemError("open", path, errno);
  if (StatOf(descriptor, &status) != 0) {
    const int error = errno;
    close(descriptor);
    return SystemError("open", path, error);
  }
  if (!IsRegular(status)) {
    close(descriptor);
    return NotRegular(path, status);
  }
  // O_NONBLOCK changes nothing for a regular file, so it stays set.
  std::FILE* opened = fdopen(descriptor, "rb");
  if (opened == nullptr) {
    const int error = errno;
    close(descriptor);
    return SystemError("open", path, error);
  }
#endif
  // Reads come in large blocks into the callers' own buffers.
  std::setvbuf(opened, nullptr, _IONBF, 0);
  *file = opened;
  *length = static_cast<uint64_t>(status.st_size);
  return Status::Ok();
}

Status OpenForWriting(const std::string& path, std::FILE** file, bool* created) {
  errno = 0;
  *created = false;
  // "r+b" writes over an existing file without emptying it.
  *file = std::fopen(path.c_str(), "r+b");
  if (*file == nullptr && errno == ENOENT) {
    errno = 0;
    *file = std::fopen(path.c_str(), "wb");
    *created = *file != nullptr;
  }
  if (*file == nullptr) return SystemError("open", path, errno);
  std::setvbuf(*file, nullptr, _IONBF, 0);  // writes come from the caller's buffer
  return Status::Ok();
}

Status SeekTo(std::FILE* file, const std::string& path, uint64_t position) {
  errno = 0;
#if defined(_WIN32)
  const bool done = _fseeki64(file, static_cast<__int64>(position), SEEK_SET) == 0;
#else
  const bool done = fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
#endif
  return done ? Status::Ok() : SystemError("read", path, errno);
}

Status ReadAt(std::FILE* file, const std::string& path, uint64_t position, uint8_t* bytes,
              size_t count, size_t* got) {
  *got = 0;
  if (Status seek = SeekTo(file, path, position); !seek.ok()) return seek;
  return Read(file, path, bytes, count, got);
}

Status Read(std::FILE* file, const std::string& path, uint8_t* bytes, size_t count, size_t* got) {
  errno = 0;
  *got = std::fread(bytes, 1, count, file);
  if (std::ferror(file)) {
    const int error = errno;
    std::clearerr(file);
    return SystemError("read", path, error);
  }
  return Status::Ok();
}

Status StampOf(std::FILE* file, const std::string& path, FileStamp* stamp) {
  StatBuffer status;
#if defined(_WIN32)
  if (StatOf(_fileno(file), &status) != 0) return SystemError("read", path, errno);
  stamp->changed = status.st_mtime;
#else
  if (StatOf(fileno(file), &status) != 0) return SystemError("read", path, errno);
#if defined(__linux__)
  stamp->changed = int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
#else
  stamp->changed = status.st_mtime;
#endif
#endif
  stamp->length = static_cast<uint64_t>(status.st_size);
  return Status::Ok();
}

Status CutTo(std::FILE* file, const std::string& path, uint64_t length) {
  StatBuffer status;
  errno = 0;
#if defined(_WIN32)
  const int descriptor = _fileno(file);
  if (StatOf(descriptor, &status) != 0) return SystemError("write", path, errno);
  if (!IsRegular(status) || static_cast<uint64_t>(status.st_size) == length) return Status::Ok();
  const int error = _chsize_s(descriptor, static_cast<__int64>(length));
#else
  const int descriptor = fileno(file);
  if (StatOf(descriptor, &status) != 0) return SystemError("write", path, errno);
  if (!IsRegular(status) || static_cast<uint64_t>(status.st_size) == length) return Status::Ok();
  const int error = ftruncate(descriptor, static_cast<off_t>(length)) == 0 ? 0 : errno;
#endif
  return error == 0 ? Status::Ok() : SystemError("write", path, error);
}

Status MakeFolder(const std::string& path) {
  errno = 0;
#if defined(_WIN32)
  const bool made = _mkdir(path.c_str()) == 0;
#else
  const bool made = mkdir(path.c_str(), 0777) == 0;
#endif
  if (made) return Status::Ok();
  const int error = errno;
  StatBuffer status;
  if (error == EEXIST && StatOf(path, &status) == 0) {
    if (IsFolder(status)) return Status::Ok();
    return Status::Error(Status::Code::kNotRegularFile,
                         "cannot create " + path + ": it exists and is not a folder");
  }
  return SystemError("create", path, error);
}

Status ReplaceFile(const std::string& from, const std::string& to) {
#if defined(_WIN32)
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return Status::Ok();
  return Status::Error(Status::Code::kIoError,
                       "cannot write " + to + ": Windows error " + std::to_string(GetLastError()));
#else
  errno = 0;
  return std::rename(from.c_str(), to.c_str()) == 0 ? Status::Ok()
                                                    : SystemError("write", to, errno);
#endif
}

Status ListFolder(const std::string& path, std::vector<std::string>* names) {
  names->clear();
  errno = 0;
#if defined(_WIN32)
  struct _finddata64i32_t entry;
  const intptr_t search = _findfirst64i32((path + "\\*").c_str(), &entry);
  if (search == -1) return SystemError("read", path, errno);
  do {
    names->push_back(entry.name);
  } while (_findnext64i32(search, &entry) == 0);
  _findclose(search);
#else
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr) return SystemError("read", path, errno);
  while (const dirent* entry = readdir(folder)) names->push_back(entry->d_name);
  closedir(folder);
#endif
  names->erase(std::remove_if(names->begin(), names->end(),
                              [](const std::string& name) { return name == "." || name == ".."; }),
               names->end());
  return Status::Ok();
}

Status RemoveFile(const std::string& path) {
  errno = 0;
  if (std::remove(path.c_str()) == 0 || errno == ENOENT) return Status::Ok();
  return SystemError("remove", path, errno);
}

Status FlushStream(std::FILE* stream, const char* name) {
  errno = 0;
  if (std::fflush(stream) == 0 && !std::ferror(stream)) return Status::Ok();
  return SystemError("write", name, errno);
}

}  // namespace rgb565pack
