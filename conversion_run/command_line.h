// rgb565pack's command line, read into what to do. With no arguments at all
// it converts BMP_FILE into BMP_DATA, as it always has; given picture files or
// folders, it packs them (picture_run.h). Options follow coreutils' habits:
// long ones as "--name VALUE" or "--name=VALUE", "-o DIR" or "-oDIR", and "--"
// ends them, so that a picture may be named "-x.png".
//
//   -o, --output DIR       the folder to write into (BMP_DATA)
//   -b, --background COLOUR  #rrggbb, #rgb, or a colour's name (black)
//   -d, --dither none|ordered  ordered: 8 x 8 dither to RGB565's levels (none)
//   --hard-edges[=ALPHA]   alpha at or above ALPHA is opaque, below it the
//                          background, blended nowhere (128)
//   --panel WIDTHxHEIGHT   note pictures larger than the panel
//   --byte-order low-first|high-first  each pixel's bytes in BMPDATA.BIN
//                          (low-first)
//   --c-source FILE        also the pair as C source: FILE in the output
//                          folder when it is a bare name, else the path
//   -q, --quiet            print nothing but warnings and faults
//   -h, --help; --version
//
// A mistake (an unknown option, a value that is not one, options without
// pictures) gives kError and a message for standard error.
#ifndef RGB565PACK_CONVERSION_RUN_COMMAND_LINE_H_
#define RGB565PACK_CONVERSION_RUN_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "conversion_run/picture_run.h"

namespace rgb565pack {

struct CommandLine {
  enum class Action { kConvertSeries, kPackPictures, kHelp, kVersion, kError };
  Action action = Action::kConvertSeries;
  PictureRunOptions pictures;  // for kPackPictures
  std::string error;           // for kError, without the program's name
};

CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// A colour as the options take it; false when it is none.
bool ReadColour(const std::string& text, Rgb* colour);

}  // namespace rgb565pack

#endif  // RGB565PACK_CONVERSION_RUN_COMMAND_LINE_H_
