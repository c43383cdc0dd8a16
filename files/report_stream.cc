/*
 * Formats text onto a stdio stream and keeps the first failure, after which Print does nothing and
 * Finish returns that failure without flushing.
 */
#include "files/report_stream.h"

#include <cerrno>
#include <cstdarg>

#include "files/file_system.h"

namespace rgb565pack {

void ReportStream::Print(const char* format, ...) {
  if (!status_.ok()) return;
  std::va_list arguments;
  va_start(arguments, format);
  // Cleared so that an older call's error is not given as this one's reason.
  errno = 0;
  const int printed = std::vfprintf(stream_, format, arguments);
  const int error = errno;  // read before anything can change it
  va_end(arguments);
  if (printed < 0) status_ = IoFailure("write", name_, error);
}

Status ReportStream::Finish() {
  if (!status_.ok()) return status_;
  status_ = FlushStream(stream_, name_.c_str());
  return status_;
}

}  // namespace rgb565pack
