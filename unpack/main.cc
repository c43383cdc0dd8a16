// rgb565unpack: checks BMP_DATA/TABLE.BIN against BMP_DATA/BMPDATA.BIN and turns
// the pictures back into BMP files, to see what the display will show.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/printable_name.h"
#include "program/interruption.h"
#include "program/process_start.h"
#include "unpack/unpack_run.h"

namespace {

constexpr char kUsage[] =
    "usage: rgb565unpack [--check] [DIR]\n"
    "       rgb565unpack -h | --help | --version\n"
    "\n"
    "Checks that DIR/BMP_DATA/TABLE.BIN and BMPDATA.BIN, as rgb565pack writes them,\n"
    "agree, lists their pictures, and writes each one to DIR/BMP_PREVIEW/NNN.bmp as\n"
    "the display will show it, with a contact sheet, DIR/BMP_PREVIEW/index.html,\n"
    "that shows every preview beside its source in DIR/BMP_FILE. Open it in a\n"
    "browser. DIR is the working directory when left out.\n"
    "\n"
    "  --check    only check and list; write nothing\n"
    "  -h, --help show this text\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 the files agree, 1 they do not (the first difference is named),\n"
    "2 unusable arguments, or a file that cannot be read or written.\n";

}  // namespace

// Reads the arguments from left to right and returns at the first one that settles the outcome, so
// "--help a b" prints the help, while "a b --help" fails at b. Only when all are accepted does
// RunUnpack start, and its status may still be replaced below by an interruption or a lost report.
int main(int argc, char** argv) {
  const rgb565pack::ProcessStart start = rgb565pack::PrepareProcess();
  bool check_only = false;
  const char* dir = nullptr;
  bool options_done = false;
  // dir will point into one of these strings, so they must stay alive and unchanged until
  // RunUnpack returns.
  const std::vector<std::string> arguments = rgb565pack::ProgramArguments(argc, argv);
  for (const std::string& text : arguments) {
    const char* argument = text.c_str();
    if (!options_done &&
        (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)) {
      return rgb565pack::PrintForOption("rgb565unpack", kUsage);
    } else if (!options_done && std::strcmp(argument, "--version") == 0) {
      return rgb565pack::PrintForOption("rgb565unpack", "rgb565unpack " RGB565PACK_VERSION "\n");
    } else if (!options_done && std::strcmp(argument, "--check") == 0) {
      check_only = true;
    } else if (!options_done && std::strcmp(argument, "--") == 0) {
      // Each option test above and below needs options_done to be false, so after this "-x", or
      // even a second "--", names a folder.
      options_done = true;
    } else if (!options_done && argument[0] == '-' && argument[1] != '\0') {
      // A lone "-" does not get here, as its second character is the terminator; it is taken as a
      // folder name.
      std::fprintf(stderr, "rgb565unpack: unknown option %s\n%s",
                   rgb565pack::PrintableName(argument).c_str(), kUsage);
      return rgb565pack::kUnpackFailed;
    } else if (argument[0] == '\0') {
      // Not tied to options_done, so an empty argument is refused after "--" too. It is what a
      // quoted but unset shell variable gives, and must not pass for the working directory.
      std::fprintf(stderr,
                   "rgb565unpack: DIR is empty; name a folder, or leave it out for the "
                   "working directory\n%s",
                   kUsage);
      return rgb565pack::kUnpackFailed;
    } else if (dir != nullptr) {
      // A non-null dir means that a folder was already named; both names go into the message.
      std::fprintf(stderr, "rgb565unpack: one folder at most, not %s and %s\n%s",
                   rgb565pack::PrintableName(dir).c_str(),
                   rgb565pack::PrintableName(argument).c_str(), kUsage);
      return rgb565pack::kUnpackFailed;
    } else {
      dir = argument;
    }
  }
  // Declared outside the block below, so that it outlives the object that holds its address and
  // can still be read afterwards.
  rgb565pack::InterruptFlag interrupt;
  int status;
  {
    rgb565pack::CatchInterrupts catching(&interrupt);
    status = rgb565pack::RunUnpack(dir != nullptr ? dir : ".", check_only, stdout, stderr,
                                   rgb565pack::RealFileSystem(), &interrupt);
  }
  // Looked at before the closed-output case and whatever status RunUnpack gave, so an interruption
  // is not reported as an ordinary result.
  if (interrupt.raised()) rgb565pack::EndAsInterrupted(interrupt.signal());
  // Replaces even a successful status: the files may agree, but the list of pictures reached
  // nobody, and a calling script must be able to tell.
  if (start.output_was_closed) {
    std::fprintf(stderr,
                 "rgb565unpack: cannot write standard output: it was closed when rgb565unpack "
                 "started, so the report was lost\n");
    status = rgb565pack::kUnpackFailed;
  }
  return status;
}
