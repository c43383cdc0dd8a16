// What the machine's file systems share on every platform: the statuses that
// their calls give, and the File handle's moves. The calls themselves are in
// file_system_posix.cc and file_system_windows.cc.
#include "files/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/path.h"
#include "files/printable_name.h"

namespace rgb565pack {

Status IoFailureSaying(const char* verb, const std::string& path, const std::string& reason) {
  return Status::IoError(std::string("cannot ") + verb + " " + PrintableName(path) + ": " + reason)
      .WithReason(reason);
}

Status IoFailure(const char* verb, const std::string& path, int error) {
  const Status failure =
      IoFailureSaying(verb, path, error != 0 ? std::strerror(error) : "unknown error");
  // Set again to add the error number, which IoFailureSaying does not take.
  return failure.WithReason(failure.reason(), error);
}

Status OpenFailure(const char* verb, const std::string& path, int error) {
  // The message is the same in each case; the switch changes only the kind of status, on which
  // callers such as ReadCommitRecord branch.
  const Status failure = IoFailure(verb, path, error);
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Status::NotFound(failure.message()).WithReason(failure.reason(), error);
    case EACCES:
    case EPERM:
#if defined(ELOOP)
    case ELOOP:
#endif
      return Status::CannotOpen(failure.message()).WithReason(failure.reason(), error);
    case EISDIR:
      return Status::NotRegularFile(failure.message()).WithReason(failure.reason(), error);
    default:
      return failure;
  }
}

// The last two codes are one number on some systems, which comparisons allow but two case labels
// would not.
bool IsNotSupported(int error) {
  return error == ENOSYS
#if defined(ENOTSUP)
         || error == ENOTSUP
#endif
#if defined(EOPNOTSUPP)
         || error == EOPNOTSUPP
#endif
      ;
}

Status NotRegularFileAt(const std::string& path, const FileFacts& facts) {
  return Status::NotRegularFile(PrintableName(path) + " is " + facts.kind_name +
                                ", not a regular file");
}

File::File(File&& other) noexcept : descriptor_(other.Release()), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // `gone` takes the descriptor held until now and closes it at the end of this block;
    // overwriting it would leak it. Without the test above, assigning a File to itself would close
    // it.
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

Status ReadHead(FileSystem& files, const File& file, uint64_t most, std::string* text) {
  FileFacts facts;
  if (Status looked = files.FactsOf(file, &facts); !looked.ok()) return looked;
  text->assign(static_cast<size_t>(std::min(facts.length, most)), '\0');
  size_t got = 0;
  Status read = files.ReadAt(file, 0, reinterpret_cast<uint8_t*>(text->data()), text->size(), &got);
  // The file may have become shorter since FactsOf, so the zeros that were not read over are
  // dropped.
  text->resize(got);
  return read;
}

Status FlushStream(std::FILE* stream, const char* name) {
  // An earlier write may have set the stream's error flag while this flush succeeds; a stale errno
  // would then give a false reason.
  errno = 0;
  if (std::fflush(stream) == 0 && !std::ferror(stream)) return Status::Ok();
  return IoFailure("write", name, errno);
}

Status MakeFolders(FileSystem& files, const std::string& path) {
  // Up to the first folder that is there (or the root, or the working folder).
  std::vector<std::string> missing;
  // For a/b/c where only a is there, `missing` becomes a/b/c, a/b, and the loop below makes them
  // in reverse, parent first.
  for (std::string folder = path;;) {
    FileFacts facts;
    const Status looked = files.LookThrough(folder, &facts);
    if (looked.ok() && facts.kind != FileFacts::Kind::kMissing) break;
    missing.push_back(folder);
    if (!looked.ok()) break;  // making it says why (a file above it, no permission)
    const std::string above = FolderOf(folder);
    // FolderOf gives nothing shorter at the top, and the loop would not end.
    if (above.size() >= folder.size()) break;
    folder = above;
  }
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    if (Status made = files.MakeFolder(*folder); !made.ok()) return made;
  }
  // With nothing missing, something already has the name; MakeFolder still runs, so that a file
  // there is refused.
  return missing.empty() ? files.MakeFolder(path) : Status::Ok();
}

}  // namespace rgb565pack
