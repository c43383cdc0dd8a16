// rgb565pack: with no arguments, converts BMP_FILE/000.bmp, 001.bmp, ... in the
// working directory into BMP_DATA/BMPDATA.BIN and BMP_DATA/TABLE.BIN; given
// picture files or folders, packs them (command_line.h says how).
#include <cstdio>
#include <string>
#include <vector>

#include "conversion_run/command_line.h"
#include "conversion_run/conversion_run.h"
#include "conversion_run/picture_run.h"
#include "picture_input/picture_reader.h"
#include "program/interruption.h"
#include "program/process_start.h"

namespace {

// Printed whole only for --help; a bad command line gets one line pointing here instead. The exit
// statuses promised for pictures must stay in step with RunPictures, which returns
// kPicturesWritten (0) or kExitFailed (2).
constexpr char kUsage[] =
    "usage: rgb565pack [OPTION]... PICTURE|FOLDER...\n"
    "       rgb565pack\n"
    "       rgb565pack -h | --help | --version\n"
    "\n"
    "Packs pictures (PNG, JPEG, GIF, WebP, BMP) and the pictures in folders into\n"
    "TABLE.BIN, BMPDATA.BIN, names.txt and pictures.h for an RGB565 display,\n"
    "numbered in the natural order of their names.\n"
    "\n"
    "  -o, --output DIR          write into DIR, made if missing (BMP_DATA)\n"
    "  -b, --background COLOUR   colour under transparent parts: #rrggbb, #rgb or\n"
    "                            a name such as black, white, magenta (black)\n"
    "  -d, --dither none|ordered  ordered: 8 x 8 dither to RGB565's levels (none)\n"
    "      --hard-edges[=ALPHA]  no soft edges: alpha at or above ALPHA (128) is\n"
    "                            opaque, below it the background; for a background\n"
    "                            that the device skips as transparent\n"
    "      --panel WIDTHxHEIGHT  note the pictures larger than the panel\n"
    "      --byte-order low-first|high-first  each pixel's bytes in BMPDATA.BIN;\n"
    "                            high-first for panels sent straight from flash\n"
    "                            (low-first)\n"
    "      --c-source FILE       also write the pair as C arrays in FILE (beside\n"
    "                            pictures.h when FILE is a bare name)\n"
    "  -q, --quiet               print nothing but warnings and faults\n"
    "  -h, --help                show this text\n"
    "      --version             show the version and the picture formats read\n"
    "\n"
    "Exit status: 0 the four files were written; 2 nothing was written: a picture\n"
    "that cannot be read, names that clash, more than 1000 pictures, a file that\n"
    "cannot be written, an interrupt.\n"
    "\n"
    "With no arguments at all, run in a working directory, converts the pictures\n"
    "BMP_FILE/000.bmp, 001.bmp, ... (24-bit BMP files, up to the first missing\n"
    "number or 999) into BMP_DATA/BMPDATA.BIN and BMP_DATA/TABLE.BIN; BMP_DATA must\n"
    "exist. Exit status: 1 the run finished (the normal status, also for a\n"
    "complete run); 2 a fault. BMP_DATA is changed only by a run without a fault\n"
    "other than the report.\n"
    "\n"
    "Manual: man rgb565pack. README: /usr/share/doc/rgb565pack/README.md, or\n"
    "README.md beside rgb565pack.exe.\n";

}  // namespace

// Help, version and command line errors return from the switch, before interrupts are caught or a
// picture is touched. The other actions fall out of it into one run, whose status can still be
// changed by an interrupt or a lost report.
int main(int argc, char** argv) {
  using namespace rgb565pack;
  // Comes before anything is read or printed; what it found out about standard output is kept
  // until after the run, where it can change the status.
  const ProcessStart start = PrepareProcess();
  const CommandLine line = ReadCommandLine(ProgramArguments(argc, argv));
  switch (line.action) {
    case CommandLine::Action::kHelp:
      return PrintForOption("rgb565pack", kUsage);
    case CommandLine::Action::kVersion:
      // The version macro must be a string literal, since it is joined to its neighbours at
      // compile time. The temporary string behind c_str() lives until the whole return expression
      // is done, so the pointer holds for the call.
      return PrintForOption(
          "rgb565pack",
          ("rgb565pack " RGB565PACK_VERSION "\npictures: " + PictureDecoders() + "\n").c_str());
    case CommandLine::Action::kError:
      std::fprintf(stderr, "rgb565pack: %s (rgb565pack --help shows the options)\n",
                   line.error.c_str());
      return kExitFailed;
    default:
      break;
  }
  // Declared outside the block below because the run and the catcher both hold its address and it
  // is read again after they are done.
  InterruptFlag interrupt;
  int status;
  {
    // The braces end the catching as soon as the run returns, before the flag is examined.
    CatchInterrupts catching(&interrupt);
    // RunPictures polls the flag between pictures and disarms it at its commit point; the numbered
    // series takes the working directory as its root.
    status = line.action == CommandLine::Action::kPackPictures
                 ? RunPictures(line.pictures, stdout, stderr, RealFileSystem(), &interrupt)
                 : RunConversion(".", stdout, stderr, RealFileSystem(), &interrupt);
  }
  // Raised only before the commit point: the old files are there.
  if (interrupt.raised()) EndAsInterrupted(interrupt.signal());
  // Quiet belongs to picture mode alone. A quiet picture run prints no report, so a closed
  // standard output loses nothing and its 0 stays 0; without quiet, the same run ends with
  // kExitFailed.
  const bool reports = line.action == CommandLine::Action::kConvertSeries || !line.pictures.quiet;
  if (start.output_was_closed && reports) {
    std::fprintf(stderr,
                 "rgb565pack: cannot write standard output: it was closed when rgb565pack "
                 "started, so the report was lost\n");
    status = kExitFailed;
  }
  return status;
}
