// Status: what every operation that can fail returns, in both programs. It is
// either ok, or a code with a message for a person, already in the form that is
// printed after the program's name ("cannot read ./BMP_FILE/003.bmp: Input/output
// error"). It is marked [[nodiscard]], so a failure cannot be dropped unseen.
//
// The code says what kind of failure it was, so that callers choose what to do
// by asking (IsNotFound()), never by reading the message. A failure that the
// system reported also carries the system's own words for it, reason() ("No
// such file or directory"), so that a caller can say it about another name.
#ifndef RGB565PACK_FILES_STATUS_H_
#define RGB565PACK_FILES_STATUS_H_

#include <string>
#include <utility>

namespace rgb565pack {

class [[nodiscard]] Status {
 public:
  Status() = default;  // ok
  static Status Ok() { return Status(); }

  // The file does not exist: for a picture, the normal end of the series.
  static Status NotFound(std::string message) { return {Code::kNotFound, std::move(message)}; }
  // A folder, FIFO, device or socket where a regular file was wanted, or a
  // file where a folder was wanted.
  static Status NotRegularFile(std::string message) {
    return {Code::kNotRegularFile, std::move(message)};
  }
  // It exists, but refuses to be opened for reasons of its own: permission, a
  // loop of links.
  static Status CannotOpen(std::string message) { return {Code::kCannotOpen, std::move(message)}; }
  // The machine failed rather than the file: a read, write, seek, rename or
  // close that failed, too many open files, no memory, a name too long.
  static Status IoError(std::string message) { return {Code::kIoError, std::move(message)}; }
  // Files that do not agree with each other or with their format, or that
  // changed while being read.
  static Status Inconsistent(std::string message) {
    return {Code::kInconsistent, std::move(message)};
  }
  // A limit of the format: past what a field or a reader can hold.
  static Status TooLarge(std::string message) { return {Code::kTooLarge, std::move(message)}; }
  // The user asked the program to stop (Ctrl-C, SIGTERM).
  static Status Interrupted(std::string message) {
    return {Code::kInterrupted, std::move(message)};
  }

  bool ok() const { return code_ == Code::kOk; }
  bool IsNotFound() const { return code_ == Code::kNotFound; }
  bool IsNotRegularFile() const { return code_ == Code::kNotRegularFile; }
  bool IsCannotOpen() const { return code_ == Code::kCannotOpen; }
  bool IsIoError() const { return code_ == Code::kIoError; }
  bool IsInconsistent() const { return code_ == Code::kInconsistent; }
  bool IsTooLarge() const { return code_ == Code::kTooLarge; }
  bool IsInterrupted() const { return code_ == Code::kInterrupted; }

  const std::string& message() const { return message_; }

  // The system's words for the failure, where it came from the system; else empty.
  const std::string& reason() const { return reason_; }
  // The system's number for it (an errno value), where it gave one; else 0.
  int error_number() const { return error_number_; }

  // The same kind of failure with another message (and the same reason).
  Status WithMessage(std::string message) const {
    Status status(code_, std::move(message));
    status.reason_ = reason_;
    status.error_number_ = error_number_;
    return status;
  }
  // The same failure, carrying the system's words and number for it.
  Status WithReason(std::string reason, int error_number = 0) const {
    Status status = *this;
    status.reason_ = std::move(reason);
    status.error_number_ = error_number;
    return status;
  }

 private:
  enum class Code {
    kOk,
    kNotFound,
    kNotRegularFile,
    kCannotOpen,
    kIoError,
    kInconsistent,
    kTooLarge,
    kInterrupted,
  };
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}

  Code code_ = Code::kOk;
  std::string message_;
  std::string reason_;
  int error_number_ = 0;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_FILES_STATUS_H_
