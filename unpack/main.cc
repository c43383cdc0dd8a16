// rgb565unpack: checks TABLE.BIN against BMPDATA.BIN and turns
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

// Printed for --help and after each argument error's own line, so it must end in a line break. The
// exit statuses it lists have to stay in step with what main() returns.
constexpr char kUsage[] =
    "usage: rgb565unpack [--check] [DIR] [-o PREVIEWS]\n"
    "       rgb565unpack -h | --help | --version\n"
    "\n"
    "Checks that TABLE.BIN and BMPDATA.BIN, as rgb565pack writes them, agree, lists\n"
    "their pictures, and writes each one to BMP_PREVIEW/NNN.bmp as the display will\n"
    "show it, with a contact sheet, BMP_PREVIEW/index.html, that shows every preview\n"
    "beside its source: the file it was packed from (sources.txt), or BMP_FILE/NNN.bmp.\n"
    "Open it in a browser.\n"
    "\n"
    "DIR is the folder that holds the pair (the folder given to rgb565pack -o, the\n"
    "CMake function's <target>_pictures, BMP_DATA) or the folder that holds that\n"
    "one's BMP_DATA; left out, the pair is BMP_DATA in the working directory.\n"
    "BMP_PREVIEW is made beside the pair's folder.\n"
    "\n"
    "  --check        only check and list; write nothing\n"
    "  -o PREVIEWS    write the previews and the contact sheet to PREVIEWS\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 the files agree, 1 they do not (the first difference is named),\n"
    "2 unusable arguments, or a file that cannot be read or written.\n";

}  // namespace

int main(int argc, char** argv) {
  // Comes before other work because on POSIX a newly opened file takes the lowest free descriptor:
  // if standard output was closed at the start, a later look could find descriptor 1 in use again.
  // The answer is kept in `start` for the end of main().
  const rgb565pack::ProcessStart start = rgb565pack::PrepareProcess();
  rgb565pack::UnpackOptions options;
  bool dir_given = false;
  // Set by "--", after which each argument is taken as a folder: "-- --check" names a folder
  // called "--check".
  bool options_done = false;
  const std::vector<std::string> arguments = rgb565pack::ProgramArguments(argc, argv);
  // Arguments act in the order they come, and the first that ends the run decides: "--help
  // --bogus" prints the help, while "--bogus --help" fails.
  for (size_t i = 0; i < arguments.size(); ++i) {
    const char* argument = arguments[i].c_str();
    if (!options_done &&
        (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)) {
      return rgb565pack::PrintForOption("rgb565unpack", kUsage);
    } else if (!options_done && std::strcmp(argument, "--version") == 0) {
      return rgb565pack::PrintForOption("rgb565unpack", "rgb565unpack " RGB565PACK_VERSION "\n");
    } else if (!options_done && std::strcmp(argument, "--check") == 0) {
      options.check_only = true;
    } else if (!options_done && std::strcmp(argument, "-o") == 0) {
      // The order of the tests matters, since the next argument may be read only once it is known
      // to exist. The value is taken whatever it looks like, so "-o --check" writes to a folder
      // named "--check"; of several -o, the last one counts.
      if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
        std::fprintf(stderr, "rgb565unpack: -o needs the folder for the previews\n%s", kUsage);
        return rgb565pack::kUnpackFailed;
      }
      options.preview_folder = arguments[++i];
    } else if (!options_done && std::strcmp(argument, "--") == 0) {
      options_done = true;
    } else if (!options_done && argument[0] == '-' && argument[1] != '\0') {
      // A lone "-" does not come here; it is taken as a folder name.
      std::fprintf(stderr, "rgb565unpack: unknown option %s\n%s",
                   rgb565pack::PrintableName(argument).c_str(), kUsage);
      return rgb565pack::kUnpackFailed;
    } else if (argument[0] == '\0') {
      // An empty argument is refused rather than read as the default, because a shell passes one
      // for a quoted variable that is unset.
      std::fprintf(stderr,
                   "rgb565unpack: DIR is empty; name a folder, or leave it out for the "
                   "working directory\n%s",
                   kUsage);
      return rgb565pack::kUnpackFailed;
    } else if (dir_given) {
      std::fprintf(stderr, "rgb565unpack: one folder at most, not %s and %s\n%s",
                   rgb565pack::PrintableName(options.folder).c_str(),
                   rgb565pack::PrintableName(argument).c_str(), kUsage);
      return rgb565pack::kUnpackFailed;
    } else {
      options.folder = argument;
      dir_given = true;
    }
  }
  rgb565pack::InterruptFlag interrupt;
  int status;
  {
    // The inner block destroys `catching` before the flag is examined below. `interrupt` is
    // declared outside it, as it must outlive the object that holds its address.
    rgb565pack::CatchInterrupts catching(&interrupt);
    status =
        rgb565pack::RunUnpack(options, stdout, stderr, rgb565pack::RealFileSystem(), &interrupt);
  }
  // Looked at before `status` is used, so an interruption takes precedence over the result of the
  // run.
  if (interrupt.raised()) rgb565pack::EndAsInterrupted(interrupt.signal());
  if (start.output_was_closed) {
    std::fprintf(stderr,
                 "rgb565unpack: cannot write standard output: it was closed when rgb565unpack "
                 "started, so the report was lost\n");
    // Replaces even a status of 0 or 1: the files may have been checked, but nobody could read the
    // report.
    status = rgb565pack::kUnpackFailed;
  }
  return status;
}
