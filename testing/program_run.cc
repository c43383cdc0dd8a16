/*
 * Runs the built programs for tests in two ways. RunProgram() makes a shell line from
 * ProgramCommand(), blocks until it ends and reads both streams back from files. StartProgram()
 * forks and executes the native binary with no shell between, so the process ID it gives is the
 * program's own, to be signalled and then passed to WaitAtMost(). The leg, read once from the
 * environment, steers Lines(), ProgramPath() and ProgramCommand(), but not StartProgram().
 */
#include "testing/program_run.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "testing/test_files.h"

namespace rgb565pack::testing {

namespace {

// The leg under test, from RGB565PACK_LEG: its name, and the command that runs
// its programs. Both are empty for the native build.
struct Leg {
  std::string name;
  std::string runner;
};

// The variable is read on the first call and kept, so setting it later in the process changes
// nothing. The first space splits it: "windows wine -q" gives the name "windows" and the runner
// "wine -q".
const Leg& CurrentLeg() {
  static const Leg leg = [] {
    const char* value = std::getenv("RGB565PACK_LEG");
    if (value == nullptr) return Leg{};
    const std::string text = value;
    const size_t space = text.find(' ');
    if (space == std::string::npos) return Leg{text, ""};
    return Leg{text.substr(0, space), text.substr(space + 1)};
  }();
  return leg;
}

}  // namespace

bool UnderWindows() { return CurrentLeg().name == "windows"; }

std::string Lines(const std::string& text) {
  if (!UnderWindows()) return text;
  std::string crlf;
  // Pass text with plain "\n" ends: "\r\n" would come out as "\r\r\n".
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
  // One "\r" before the "\n" is dropped, so "a\r\n\nb" gives "a", "" and "b" for either build. A
  // final "\n" adds no empty last line.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const size_t cut = end > start && text[end - 1] == '\r' ? end - 1 : end;
    lines.push_back(text.substr(start, cut - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string WithoutRootRights() {
  return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
}

bool UnderAnotherBuild() { return !CurrentLeg().name.empty(); }

std::string ProgramCommand(const std::string& program) {
  const Leg& leg = CurrentLeg();
  return leg.name.empty() ? RGB565PACK_BIN_DIR "/" + program
                          : leg.runner + " " RGB565PACK_LEGS_DIR "/" + leg.name + "/" + program +
                                (UnderWindows() ? ".exe" : "");
}

RunResult RunProgram(const std::string& program, const std::filesystem::path& working_directory,
                     const std::string& arguments, const std::filesystem::path& scratch,
                     const std::string& stdout_target, const std::string& prefix) {
  const std::string command = ProgramCommand(program);
  const auto out = scratch / "out", err = scratch / "err";
  // Paths stand in single quotes, so they must hold none themselves; `arguments` and `prefix` stay
  // bare for the shell to split.
  const std::string shell = "cd '" + working_directory.string() + "' && " + prefix + " " + command +
                            " " + arguments + " >'" +
                            (stdout_target.empty() ? out.string() : stdout_target) + "' 2>'" +
                            err.string() + "' </dev/null";
  const int status = std::system(shell.c_str());
  RunResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadBytes(out);
  result.err = ReadBytes(err);
  return result;
}

int StartProgram(const std::string& program, const std::filesystem::path& working_directory,
                 const std::vector<std::string>& arguments, int out, int err) {
  const std::string path = RGB565PACK_BIN_DIR "/" + program;
  // Built before fork(), so that the child has only system calls left to make. The pointers lead
  // into the caller's strings, which execv() does not change.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // _exit() leaves the parent's copied stdio buffers unflushed, which exit() would write a
    // second time.
    if (chdir(working_directory.c_str()) != 0) _exit(127);
    for (const auto& [from, to] : {std::pair{out, 1}, {err, 2}}) {
      if (from < 0) {
        close(to);
      } else if (from != to) {
        dup2(from, to);
      }
    }
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

int WaitAtMost(int pid, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  // WNOHANG gives 0 while the child still runs. The status is returned raw: on Linux, exit status
  // 2 arrives as 512.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      // Reaps the killed child, which would otherwise stay a zombie.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status;
}

bool WaitForText(const std::filesystem::path& path, const std::string& text, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // A file that does not exist yet reads as empty, so the wait may begin before the program
  // creates it.
  while (ReadBytes(path).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace rgb565pack::testing
