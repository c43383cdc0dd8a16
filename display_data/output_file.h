// A binary output file written through a fixed-size buffer, which remembers its
// first failure instead of reporting it at once.
//
// Open creates the file, or empties an existing one, in one of two ways: at once,
// or, for a large file that is written again run after run, by writing over the
// old contents and cutting the file to the new length when it closes. The second
// way lets the file system keep the file's blocks and cached pages instead of
// freeing them and allocating them again, which costs more than the writing
// itself. Either way the closed file holds exactly what was written. Open never
// creates a folder. Once opening,
// writing, the final flush or closing has failed, the file is "failed": every
// later write is dropped, and `failure()` says what went wrong, in the form
// "cannot write PATH: REASON" with the system's reason. Nothing here prints.
#ifndef RGB565PACK_DISPLAY_DATA_OUTPUT_FILE_H_
#define RGB565PACK_DISPLAY_DATA_OUTPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace rgb565pack {

class OutputFile {
 public:
  explicit OutputFile(size_t buffer_bytes);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  enum class Emptying { kAtOpen, kAtClose };
  void Open(const std::string& path, Emptying emptying = Emptying::kAtOpen);
  void Write(const uint8_t* bytes, size_t count);

  // Hands out room for up to `wanted` bytes at the end of the buffer, flushing it
  // first when it is full; the caller fills some of it and commits what it used.
  // Gives at least one byte of room, unless the file has failed (then nullptr).
  uint8_t* Reserve(size_t wanted, size_t* room);
  void Commit(size_t count) { used_ += count; }

  // Flushes, cuts the file to what was written, and closes; a closed file can be
  // opened again.
  void Close();

  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }

 private:
  void Flush();
  void CutToWrittenLength();
  void Fail(const char* verb);

  std::unique_ptr<uint8_t[]> buffer_;
  size_t capacity_;
  size_t used_ = 0;
  uint64_t written_ = 0;  // bytes handed to the file so far
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string failure_;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_DISPLAY_DATA_OUTPUT_FILE_H_
