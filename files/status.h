// Status: what every operation that can fail returns, in both programs. It is
// either ok, or a code with a message for a person, already in the form that is
// printed after the program's name ("cannot read ./BMP_FILE/003.bmp: Input/output
// error"). It is marked [[nodiscard]], so a failure cannot be dropped unseen.
#ifndef RGB565PACK_FILES_STATUS_H_
#define RGB565PACK_FILES_STATUS_H_

#include <string>
#include <utility>

namespace rgb565pack {

class [[nodiscard]] Status {
 public:
  enum class Code {
    kOk,
    kNotFound,        // the file does not exist: for a picture, the normal end of the series
    kNotRegularFile,  // a folder, FIFO, device or socket where a file was wanted
    kCannotOpen,      // it exists, but the system refused to open it (permission, a loop of links)
    kIoError,         // a read, write, seek or close of an open file failed
    kInconsistent,    // files that do not agree with each other or with their format
  };

  Status() = default;  // ok
  static Status Ok() { return Status(); }
  static Status Error(Code code, std::string message) { return Status(code, std::move(message)); }

  bool ok() const { return code_ == Code::kOk; }
  Code code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}

  Code code_ = Code::kOk;
  std::string message_;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_FILES_STATUS_H_
