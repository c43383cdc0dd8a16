#include "testing/program_run.h"

#include <sys/wait.h>

#include <cstdlib>

#include "testing/test_files.h"

namespace rgb565pack::testing {

namespace {

const char* Wine() { return std::getenv("RGB565PACK_WINE"); }

}  // namespace

bool UnderWindows() { return Wine() != nullptr; }

std::string Lines(const std::string& text) {
  if (!UnderWindows()) return text;
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

std::string ProgramPath(std::string path) {
  if (UnderWindows()) {
    for (char& c : path) c = c == '/' ? '\\' : c;
  }
  return path;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const size_t cut = end > start && text[end - 1] == '\r' ? end - 1 : end;
    lines.push_back(text.substr(start, cut - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

RunResult RunProgram(const std::string& program, const std::filesystem::path& working_directory,
                     const std::string& arguments, const std::filesystem::path& scratch) {
  const std::string command =
      UnderWindows() ? std::string(Wine()) + " " RGB565PACK_WINDOWS_BIN_DIR "/" + program + ".exe"
                     : RGB565PACK_BIN_DIR "/" + program;
  const auto out = scratch / "out", err = scratch / "err";
  const std::string shell = "cd '" + working_directory.string() + "' && " + command + " " +
                            arguments + " >'" + out.string() + "' 2>'" + err.string() +
                            "' </dev/null";
  const int status = std::system(shell.c_str());
  RunResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadBytes(out);
  result.err = ReadBytes(err);
  return result;
}

}  // namespace rgb565pack::testing
