// Runs the built programs end to end, for the tests: rgb565pack or rgb565unpack
// in a given working directory, with standard output and standard error caught.
//
// Another build of the programs runs instead when RGB565PACK_LEG is set, to
// "NAME RUNNER...": the programs built in the folder NAME of the test build
// (a cross-build), run by the command RUNNER (Wine, or a qemu-user emulator).
// The leg named "windows" holds the .exe files: its paths use backslashes and
// its console lines end in "\r\n"; Lines() and ProgramPath() give what each
// build prints.
#ifndef RGB565PACK_TESTING_PROGRAM_RUN_H_
#define RGB565PACK_TESTING_PROGRAM_RUN_H_

#include <filesystem>
#include <string>
#include <vector>

namespace rgb565pack::testing {

bool UnderWindows();
// Whether a cross-built leg runs (through Wine or qemu-user, which may hold
// descriptors and signals of their own), rather than the native programs.
bool UnderAnotherBuild();

// The command that runs `program` ("rgb565pack" or "rgb565unpack") of the
// build under test, for a test that writes its own shell line.
std::string ProgramCommand(const std::string& program);

// `text` with the line ends of the build under test.
std::string Lines(const std::string& text);

// A relative path written with slashes, as the build under test names it.
std::string ProgramPath(std::string path);

std::vector<std::string> SplitLines(const std::string& text);

// What to put before a command so that it runs without root's rights (as
// nobody), for tests of files that it must not be able to open; empty when the
// tests do not run as root.
std::string WithoutRootRights();

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `program` ("rgb565pack" or "rgb565unpack") in `working_directory`, with
// `arguments` as the shell gives them. Its output goes through files in
// `scratch`, which must exist; standard output goes to `stdout_target`
// instead (such as /dev/full) when that is given. `prefix` comes before the
// whole command (such as a command that drops root's rights).
RunResult RunProgram(const std::string& program, const std::filesystem::path& working_directory,
                     const std::string& arguments, const std::filesystem::path& scratch,
                     const std::string& stdout_target = "", const std::string& prefix = "");

// For tests that signal a program while it runs (native programs only: Wine
// and qemu-user hold descriptors and signals of their own).
//
// Starts the native `program` in `working_directory` with `arguments`, its
// standard output and error on the descriptors `out` and `err` (-1 leaves it
// closed), and gives its process ID.
int StartProgram(const std::string& program, const std::filesystem::path& working_directory,
                 const std::vector<std::string>& arguments, int out, int err);
// Waits for the process `pid` to end, at most `seconds`, and gives its wait
// status; past that, kills it and gives -1, so that a test never hangs.
int WaitAtMost(int pid, int seconds);
// Waits until the file at `path` holds `text`, at most `seconds`; whether it did.
bool WaitForText(const std::filesystem::path& path, const std::string& text, int seconds);

}  // namespace rgb565pack::testing

#endif  // RGB565PACK_TESTING_PROGRAM_RUN_H_
