// A binary output file written through a fixed-size buffer. It remembers its
// first failure: once opening, writing, flushing, cutting or closing has failed,
// every later write is dropped and status() (and Close()) give that failure,
// in the form "cannot write PATH: REASON" with the system's reason. Nothing
// here prints. Open never creates a folder.
//
// Two ways to write a file:
// - kWriteOver: the file itself is opened (created when missing), written over
//   from its start, and cut to the written length when it closes. A large file
//   written again run after run keeps its blocks and cached pages, instead of
//   having them freed and allocated again, which costs more than the writing.
// - kReplace: a new file, PATH.tmp, is written and renamed over PATH when it
//   closes well. Whatever stood at PATH (a file or a link) is replaced, never
//   written through, and a failure leaves PATH as it was, with no partial file.
#ifndef RGB565PACK_DISPLAY_DATA_OUTPUT_FILE_H_
#define RGB565PACK_DISPLAY_DATA_OUTPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "files/status.h"

namespace rgb565pack {

class OutputFile {
 public:
  explicit OutputFile(size_t buffer_bytes);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  enum class Mode { kWriteOver, kReplace };
  Status Open(const std::string& path, Mode mode = Mode::kWriteOver);

  // Empties a file opened kWriteOver now, rather than when it closes.
  Status EmptyNow();

  Status Write(const uint8_t* bytes, size_t count);

  // Hands out room for up to `wanted` bytes at the end of the buffer, flushing it
  // first when it is full; the caller fills some of it and commits what it used.
  // Gives at least one byte of room, unless the file has failed (then nullptr).
  uint8_t* Reserve(size_t wanted, size_t* room);
  void Commit(size_t count) { used_ += count; }

  // Flushes, cuts the file to what was written (or renames it into place), and
  // closes. A closed file can be opened again.
  Status Close();

  // Closes without writing what is buffered, and removes the file when this
  // Open created it: the file system is left as it was before Open.
  void Abandon();

  const Status& status() const { return status_; }

 private:
  void Flush();
  void Fail(Status status);

  std::unique_ptr<uint8_t[]> buffer_;
  size_t capacity_;
  size_t used_ = 0;
  uint64_t written_ = 0;  // bytes handed to the file so far
  std::FILE* file_ = nullptr;
  Mode mode_ = Mode::kWriteOver;
  bool created_ = false;
  std::string path_;          // the file the user asked for
  std::string written_path_;  // the file being written: path_, or its temporary
  Status status_;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_DISPLAY_DATA_OUTPUT_FILE_H_
