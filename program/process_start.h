// What both programs do first, so that the system's ways of ending or
// misleading a program become failures that the program reports; and how they
// answer --help and --version.
// - A descriptor 0, 1 or 2 that the program was started without (`2>&-`, as
//   cron and some services start programs) is opened on the null device, so
//   that no file the program opens can take its number and receive the report
//   or the messages. Git and OpenSSH do the same. A standard output that was
//   closed is said so: a report that nobody can read is lost, which the
//   program reports at the end as a fault (status 2), as coreutils does.
// - SIGPIPE is ignored: a report into a closed pipe (`| head -1`) is a write
//   that fails, which the program reports as a fault, rather than a death
//   that leaves its work half done.
// - SIGXFSZ is ignored: a write past the file-size limit (`ulimit -f`) fails
//   with EFBIG, which the program reports, and removes its new files.
// - With glibc, blocks of 4 MiB and up are always mapped on their own, so
//   that memory freed goes back to the system and a run's peak is what it
//   holds at once; smaller ones are kept for reuse.
// (Windows needs none of these: see process_start.cc.)
#ifndef RGB565PACK_PROGRAM_PROCESS_START_H_
#define RGB565PACK_PROGRAM_PROCESS_START_H_

#include <string>
#include <vector>

namespace rgb565pack {

struct ProcessStart {
  bool output_was_closed = false;  // standard output, at the start
};
ProcessStart PrepareProcess();

// The program's arguments, without its name, as UTF-8 on every host: on
// Windows they are taken from the wide command line, so that a file name
// outside the code page arrives whole.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Prints `text` on standard output for --help or --version, and gives the
// exit status: 0, or 2 with "PROGRAM: cannot write standard output: REASON"
// on standard error when it could not be written.
int PrintForOption(const char* program, const char* text);

}  // namespace rgb565pack

#endif  // RGB565PACK_PROGRAM_PROCESS_START_H_
