/*
 * Puts the POSIX and Windows calls for file status and folder making behind two functions with the
 * same results on both. A failure fills in the error text through Cannot and leaves the length
 * alone; a success leaves the error text alone.
 */
#include "unpack/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <direct.h>
#endif

namespace rgb565pack {
namespace {

std::string Cannot(const char* verb, const std::string& path, const char* reason) {
  return std::string("cannot ") + verb + " " + path + ": " + reason;
}

}  // namespace

bool RegularFileLength(const std::string& path, uint64_t* length, std::string* error) {
#if defined(_WIN32)
  struct _stat64 status;
  const bool found = _stat64(path.c_str(), &status) == 0;
  const bool regular = found && (status.st_mode & _S_IFMT) == _S_IFREG;
#else
  // Follows symbolic links, so a link to a regular file is accepted.
  struct stat status;
  const bool found = stat(path.c_str(), &status) == 0;
  const bool regular = found && S_ISREG(status.st_mode);
#endif
  if (!found) {
    *error = Cannot("read", path, std::strerror(errno));
    return false;
  }
  if (!regular) {
    *error = Cannot("read", path, "not a regular file");
    return false;
  }
  *length = static_cast<uint64_t>(status.st_size);
  return true;
}

bool MakeFolder(const std::string& path, std::string* error) {
#if defined(_WIN32)
  const bool made = _mkdir(path.c_str()) == 0;
#else
  const bool made = mkdir(path.c_str(), 0777) == 0;
#endif
  if (made) return true;
  // Saved at once, because the status call below may overwrite errno and the message must give the
  // reason why mkdir failed.
  const int reason = errno;
#if defined(_WIN32)
  struct _stat64 status;
  if (reason == EEXIST && _stat64(path.c_str(), &status) == 0 &&
      (status.st_mode & _S_IFMT) == _S_IFDIR) {
    return true;
  }
#else
  struct stat status;
  // EEXIST is also what a plain file of that name gives, so the type decides: a folder counts as
  // success, a file is reported as an error.
  if (reason == EEXIST && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    return true;
  }
#endif
  *error = Cannot("create", path, std::strerror(reason));
  return false;
}

}  // namespace rgb565pack
