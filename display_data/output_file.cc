#include "display_data/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace rgb565pack {

OutputFile::OutputFile(size_t buffer_bytes)
    : buffer_(new uint8_t[buffer_bytes]), capacity_(buffer_bytes) {}

OutputFile::~OutputFile() { Close(); }

void OutputFile::Open(const std::string& path, Emptying emptying) {
  Close();
  path_ = path;
  failure_.clear();
  used_ = 0;
  written_ = 0;
  errno = 0;
  // "r+b" opens an existing file for writing without emptying it.
  if (emptying == Emptying::kAtClose) file_ = std::fopen(path.c_str(), "r+b");
  if (file_ == nullptr) file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    Fail("open");
    return;
  }
  // Every write already comes in large blocks from our own buffer.
  std::setvbuf(file_, nullptr, _IONBF, 0);
}

void OutputFile::Write(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    size_t room = 0;
    uint8_t* destination = Reserve(count, &room);
    if (destination == nullptr) return;
    std::memcpy(destination, bytes, room);
    Commit(room);
    bytes += room;
    count -= room;
  }
}

uint8_t* OutputFile::Reserve(size_t wanted, size_t* room) {
  if (used_ == capacity_) Flush();
  if (failed()) {
    *room = 0;
    return nullptr;
  }
  *room = wanted < capacity_ - used_ ? wanted : capacity_ - used_;
  return buffer_.get() + used_;
}

void OutputFile::Flush() {
  if (file_ != nullptr && !failed() && used_ > 0) {
    errno = 0;
    const size_t done = std::fwrite(buffer_.get(), 1, used_, file_);
    written_ += done;
    if (done != used_) Fail("write");
  }
  used_ = 0;
}

// Only a regular file has a length to cut; devices such as /dev/null have none.
void OutputFile::CutToWrittenLength() {
#if defined(_WIN32)
  const int descriptor = _fileno(file_);
  struct _stat64 status;
  if (_fstat64(descriptor, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return;
  if (status.st_size != static_cast<__int64>(written_) &&
      _chsize_s(descriptor, static_cast<__int64>(written_)) != 0) {
    Fail("write");
  }
#else
  const int descriptor = fileno(file_);
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return;
  if (static_cast<uint64_t>(status.st_size) != written_ &&
      ftruncate(descriptor, static_cast<off_t>(written_)) != 0) {
    Fail("write");
  }
#endif
}

void OutputFile::Close() {
  if (file_ == nullptr) return;
  Flush();
  errno = 0;
  if (std::fflush(file_) != 0) Fail("write");
  CutToWrittenLength();
  errno = 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed && !failed()) Fail("close");
}

void OutputFile::Fail(const char* verb) {
  if (failed()) return;
  const int error = errno;
  failure_ = std::string("cannot ") + verb + " " + path_ + ": " +
             (error != 0 ? std::strerror(error) : "unknown error");
}

}  // namespace rgb565pack
