#include "display_data/output_file.h"

#include <cerrno>
#include <cstring>

namespace rgb565pack {

OutputFile::OutputFile(size_t buffer_bytes)
    : buffer_(new uint8_t[buffer_bytes]), capacity_(buffer_bytes) {}

OutputFile::~OutputFile() { Close(); }

void OutputFile::Open(const std::string& path) {
  Close();
  path_ = path;
  failure_.clear();
  used_ = 0;
  errno = 0;
  file_ = std::fopen(path.c_str(), "wb");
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
    if (std::fwrite(buffer_.get(), 1, used_, file_) != used_) Fail("write");
  }
  used_ = 0;
}

void OutputFile::Close() {
  if (file_ == nullptr) return;
  Flush();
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
