// rgb565pack: converts BMP_FILE/000.bmp, 001.bmp, ... in the working directory
// into BMP_DATA/BMPDATA.BIN and BMP_DATA/TABLE.BIN. It takes no arguments but
// --help and --version; any others are ignored, with a note.
#include <cstdio>
#include <cstring>
#include <string>

#include "conversion_run/conversion_run.h"
#include "files/file_system.h"
#include "program/interruption.h"
#include "program/process_start.h"
#include "program/working_folder.h"

namespace {

constexpr char kUsage[] =
    "usage: rgb565pack\n"
    "       rgb565pack -h | --help | --version\n"
    "\n"
    "Run in a working directory, converts the pictures BMP_FILE/000.bmp, 001.bmp,\n"
    "... (24-bit BMP files, up to the first missing number or 999) into\n"
    "BMP_DATA/BMPDATA.BIN, every picture's RGB565 pixels, and BMP_DATA/TABLE.BIN,\n"
    "one 16-byte entry per picture. BMP_DATA must exist. One line per picture is\n"
    "printed; warnings and faults go to standard error.\n"
    "\n"
    "Exit status: 1 the run finished (the normal status, also for a complete run);\n"
    "2 a fault: no BMP_FILE folder, a file that could not be read or written, a\n"
    "machine error, no memory, an interrupt, or a report that could not be printed.\n"
    "BMP_DATA is changed only by a run without a fault other than the report.\n"
    "\n"
    "Manual: man rgb565pack. README: /usr/share/doc/rgb565pack/README.md, or\n"
    "README.md beside rgb565pack.exe.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace rgb565pack;
  PrepareProcess();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
      return rgb565pack::PrintForOption("rgb565pack", kUsage);
    if (std::strcmp(argv[i], "--version") == 0)
      return rgb565pack::PrintForOption("rgb565pack", "rgb565pack " RGB565PACK_VERSION "\n");
  }
  if (argc > 1) {
    std::fprintf(stderr, "rgb565pack: note: arguments are ignored: it always converts %s into %s\n",
                 InFolder(".", kPictureFolder).c_str(), InFolder(".", kDataFolder).c_str());
  }
  InterruptFlag interrupt;
  int status;
  {
    CatchInterrupts catching(&interrupt);
    status = RunConversion(".", stdout, stderr, RealFileSystem(), &interrupt);
  }
  if (interrupt.raised()) EndAsInterrupted(interrupt.signal());
  return status;
}
