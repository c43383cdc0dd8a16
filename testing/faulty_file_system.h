// A FileSystem for tests: the machine's own, except for the faults a test asks
// for. Each fault names a call, a part of the path it must be made on, how many
// such calls pass before it strikes, and what happens then: a system error
// (errno), no memory (std::bad_alloc), or a hook that runs before the real call
// (to interrupt a run, or to change a file under it). A fault strikes once.
#ifndef RGB565PACK_TESTING_FAULTY_FILE_SYSTEM_H_
#define RGB565PACK_TESTING_FAULTY_FILE_SYSTEM_H_

#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "files/file_system.h"

namespace rgb565pack::testing {

class FaultyFileSystem final : public FileSystemWrapper {
 public:
  enum class Call {
    kOpenForReading,
    kReadAt,
    kCreateNew,
    kWrite,
    kLengthen,
    kClose,
    kRename,
    kListFolder,
    kMakeFolder
  };
  struct Fault {
    Call call;
    std::string path_part;  // the fault strikes on a path that holds this
    int error = 0;          // the errno value to fail with; 0 for none
    int passes = 0;         // matching calls that go through first
    bool out_of_memory = false;
    std::function<void()> before = nullptr;  // runs when the fault strikes
  };
  void Add(Fault fault) { faults_.push_back(std::move(fault)); }
  // Writes to files whose path holds `path_part` are counted, not made: for
  // outputs too large for the test's disk.
  void DiscardWritesTo(std::string path_part) { discarded_ = std::move(path_part); }
  // Files whose path holds `path_part` refuse, with EPERM, to be lengthened
  // and to be written from past their end, as fusefat does.
  void RefuseWritesPastEndOf(std::string path_part) { no_gaps_ = std::move(path_part); }

  Status OpenForReading(const std::string& path, File* file, FileFacts* facts) override {
    if (const int error = Strike(Call::kOpenForReading, path))
      return OpenFailure("open", path, error);
    return FileSystemWrapper::OpenForReading(path, file, facts);
  }
  Status ReadAt(const File& file, uint64_t position, uint8_t* bytes, size_t count,
                size_t* got) override {
    *got = 0;
    if (const int error = Strike(Call::kReadAt, file.path())) {
      return IoFailure("read", file.path(), error);
    }
    return FileSystemWrapper::ReadAt(file, position, bytes, count, got);
  }
  Status CreateNew(const std::string& path, File* file) override {
    if (const int error = Strike(Call::kCreateNew, path)) return OpenFailure("create", path, error);
    return FileSystemWrapper::CreateNew(path, file);
  }
  Status CreateNewUnmarked(const std::string& path, File* file) override {
    if (const int error = Strike(Call::kCreateNew, path)) return OpenFailure("create", path, error);
    return FileSystemWrapper::CreateNewUnmarked(path, file);
  }
  Status Write(const File& file, const uint8_t* bytes, size_t count) override {
    if (const int error = Strike(Call::kWrite, file.path())) {
      return IoFailure("write", file.path(), error);
    }
    if (!discarded_.empty() && file.path().find(discarded_) != std::string::npos) {
      return Status::Ok();
    }
    return FileSystemWrapper::Write(file, bytes, count);
  }
  Status WriteAt(const File& file, uint64_t position, const uint8_t* bytes, size_t count) override {
    if (const int error = Strike(Call::kWrite, file.path())) {
      return IoFailure("write", file.path(), error);
    }
    if (!discarded_.empty() && file.path().find(discarded_) != std::string::npos) {
      return Status::Ok();
    }
    if (Refuses(file, position)) return IoFailure("write", file.path(), EPERM);
    return FileSystemWrapper::WriteAt(file, position, bytes, count);
  }
  Status Lengthen(const File& file, uint64_t length) override {
    if (const int error = Strike(Call::kLengthen, file.path())) {
      return IoFailure("write", file.path(), error);
    }
    if (Refuses(file, length)) return IoFailure("write", file.path(), EPERM);
    return FileSystemWrapper::Lengthen(file, length);
  }
  Status Close(File* file) override {
    if (const int error = Strike(Call::kClose, file->path())) {
      const std::string path = file->path();
      *file = File();
      return IoFailure("write", path, error);
    }
    return FileSystemWrapper::Close(file);
  }
  Status Rename(const std::string& from, const std::string& to) override {
    if (const int error = Strike(Call::kRename, to)) return IoFailure("replace", to, error);
    return FileSystemWrapper::Rename(from, to);
  }
  Status ListFolder(const std::string& path, std::vector<std::string>* names) override {
    if (const int error = Strike(Call::kListFolder, path)) return OpenFailure("list", path, error);
    return FileSystemWrapper::ListFolder(path, names);
  }
  Status MakeFolder(const std::string& path) override {
    if (const int error = Strike(Call::kMakeFolder, path)) return IoFailure("create", path, error);
    return FileSystemWrapper::MakeFolder(path);
  }

 private:
  // The errno value to fail with, or 0 to make the real call.
  int Strike(Call call, const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);  // picture mode decodes on several threads
    for (auto fault = faults_.begin(); fault != faults_.end(); ++fault) {
      if (fault->call != call || path.find(fault->path_part) == std::string::npos) continue;
      if (fault->passes-- > 0) continue;
      Fault struck = std::move(*fault);
      faults_.erase(fault);
      lock.unlock();
      if (struck.before) struck.before();
      if (struck.out_of_memory) throw std::bad_alloc();
      return struck.error;
    }
    return 0;
  }

  // Whether `file` refuses a write from, or a length of, `position`:
  // RefuseWritesPastEndOf.
  bool Refuses(const File& file, uint64_t position) {
    FileFacts facts;
    return !no_gaps_.empty() && file.path().find(no_gaps_) != std::string::npos &&
           (!FactsOf(file, &facts).ok() || position > facts.length);
  }

  std::mutex mutex_;
  std::vector<Fault> faults_;
  std::string discarded_;
  std::string no_gaps_;
};

}  // namespace rgb565pack::testing

#endif  // RGB565PACK_TESTING_FAULTY_FILE_SYSTEM_H_
