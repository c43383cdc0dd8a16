/*
 * Writes a file through one fixed buffer and holds on to the first error. Write copies into room
 * from Reserve, a full buffer goes to the stream through Flush, and Close settles the file's
 * length or its rename. Once status_ holds a failure, Reserve gives no more room, so later writes
 * do nothing until the next Open.
 */
#include "display_data/output_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "files/file_system.h"

namespace rgb565pack {

// buffer_bytes must be at least 1: Write needs some room from each Reserve to advance.
OutputFile::OutputFile(size_t buffer_bytes)
    : buffer_(new uint8_t[buffer_bytes]), capacity_(buffer_bytes) {}

OutputFile::~OutputFile() { Abandon(); }

Status OutputFile::Open(const std::string& path, Mode mode) {
  Abandon();
  path_ = path;
  mode_ = mode;
  status_ = Status::Ok();
  used_ = 0;
  written_ = 0;
  written_path_ = mode == Mode::kReplace ? path + ".tmp" : path;
  // A temporary left by an earlier failure, or a link planted under its name,
  // is removed first, so that nothing is written through it.
  if (mode == Mode::kReplace) Fail(RemoveFile(written_path_));
  if (status_.ok()) Fail(OpenForWriting(written_path_, &file_, &created_));
  return status_;
}

Status OutputFile::EmptyNow() {
  if (file_ != nullptr && status_.ok()) Fail(CutTo(file_, written_path_, 0));
  return status_;
}

Status OutputFile::Write(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    size_t room = 0;
    uint8_t* destination = Reserve(count, &room);
    if (destination == nullptr) break;
    std::memcpy(destination, bytes, room);
    Commit(room);
    bytes += room;
    count -= room;
  }
  return status_;
}

uint8_t* OutputFile::Reserve(size_t wanted, size_t* room) {
  // Flushing comes before the check below, so a failure in it already yields nullptr here.
  if (used_ == capacity_) Flush();
  if (file_ == nullptr || !status_.ok()) {
    *room = 0;
    return nullptr;
  }
  *room = wanted < capacity_ - used_ ? wanted : capacity_ - used_;
  return buffer_.get() + used_;
}

void OutputFile::Flush() {
  if (file_ != nullptr && status_.ok() && used_ > 0) {
    // Cleared so that a short write does not report an older error.
    errno = 0;
    const size_t done = std::fwrite(buffer_.get(), 1, used_, file_);
    written_ += done;
    if (done != used_) Fail(SystemError("write", path_, errno));
  }
  // Emptied after a failure too: the unwritten bytes are dropped, not tried again.
  used_ = 0;
}

Status OutputFile::Close() {
  if (file_ == nullptr) return status_;
  Flush();
  if (status_.ok()) Fail(FlushStream(file_, path_.c_str()));
  // Written over, a 100-byte file given 60 new bytes still has its old tail until this cut. The
  // stream is flushed first so that all 60 are in the file.
  if (status_.ok()) Fail(CutTo(file_, path_, written_));
  errno = 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed) Fail(SystemError("close", path_, errno));
  if (mode_ == Mode::kReplace) {
    if (status_.ok()) Fail(ReplaceFile(written_path_, path_));
    if (!status_.ok()) (void)RemoveFile(written_path_);  // the failure already says why
  }
  return status_;
}

void OutputFile::Abandon() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
  used_ = 0;
  // A file that stood there before a kWriteOver Open is not removed.
  if (created_ || mode_ == Mode::kReplace) (void)RemoveFile(written_path_);
}

void OutputFile::Fail(Status status) {
  if (status_.ok()) status_ = std::move(status);
}

}  // namespace rgb565pack
