// A program's report on a stream (standard output), line by line, keeping the
// first failure to write it with the system's own reason, so that a report
// that did not reach its reader is a fault that says why ("cannot write
// standard output: Input/output error"), however long ago it failed.
#ifndef RGB565PACK_FILES_REPORT_STREAM_H_
#define RGB565PACK_FILES_REPORT_STREAM_H_

#include <cstdio>
#include <string>

#include "files/status.h"

namespace rgb565pack {

class ReportStream {
 public:
  explicit ReportStream(std::FILE* stream, std::string name = "standard output")
      : stream_(stream), name_(std::move(name)) {}

  // Printf to the stream; nothing more is printed once a write has failed.
#if defined(__GNUC__)
  __attribute__((format(printf, 2, 3)))
#endif
  void
  Print(const char* format, ...);
  // Flushes, and gives the first failure.
  Status Finish();

  std::FILE* stream() const { return stream_; }

 private:
  std::FILE* stream_;
  std::string name_;
  Status status_;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_FILES_REPORT_STREAM_H_
