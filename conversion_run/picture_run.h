// rgb565pack's picture mode: picture files (PNG, JPEG, GIF, WebP, BMP) and
// folders of them, as named on the command line, into TABLE.BIN, BMPDATA.BIN,
// names.txt and pictures.h in an output folder, byte for byte what the page
// gives for the same files and options (both pack through PicturePacker).
//
// - A folder gives the files in it whose names end in a picture format's
//   extension (picture_header.h), not those in its folders and not hidden
//   ones; what else it holds is named in a note.
// - Pictures are numbered in the natural order of their file names
//   (natural_order.h); pictures.h's constants come from those names
//   (picture_names.h).
// - Every bad picture is named in one run, and nothing is written: names
//   given twice, more than 1000 pictures, names that give no constants and
//   files that are missing are named first; then, in the order of the
//   pictures, each that its header rules out (not a picture, cut short or too
//   large by its header) and each that fails to decode. Once one has failed,
//   the others are only decoded, to be named if they fail too. With any of
//   them, the outputs stay as they were and the run ends with status 2: a
//   pair that silently lacked a picture would shift every number after it. A
//   write that fails (a full disk) or an interrupt ends the run at once.
// - The output folder is made when it is missing (its parent must exist).
//   The four files are replaced together, only by a run that read every
//   picture (display_data_writer.h); names.txt or pictures.h whose bytes are
//   unchanged keep their date. With them, in the same commit: the byte order
//   mark (written for high-first pixels, else removed) and the C source, when
//   one is asked for.
// - On `out`, one line per picture ("000 icon.png: 24 x 24") and a summary,
//   unless quiet. On `err`, faults, warnings and notes ("rgb565pack: note:
//   ..."): colour profiles ignored, pictures larger than the panel, soft edges
//   over a background that may be a transparent key, files a folder holds
//   that are not pictures.
//
// Returns the exit status: 0 when the four files were written, 2 otherwise.
#ifndef RGB565PACK_CONVERSION_RUN_PICTURE_RUN_H_
#define RGB565PACK_CONVERSION_RUN_PICTURE_RUN_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display_data/byte_order.h"
#include "files/file_system.h"
#include "picture_input/picture_prep.h"
#include "program/interruption.h"

namespace rgb565pack {

constexpr int kPicturesWritten = 0;

struct PictureRunOptions {
  std::vector<std::string> inputs;  // picture files and folders, as given
  std::string output_folder;        // where the four files go
  PrepOptions prep;
  ByteOrder byte_order = ByteOrder::kLowFirst;  // of BMPDATA.BIN's pixels
  std::string c_source;                         // a C file of the pair to write, or none
  uint32_t panel_width = 0, panel_height = 0;   // 0: no panel to compare with
  bool quiet = false;
};

int RunPictures(const PictureRunOptions& options, std::FILE* out, std::FILE* err,
                FileSystem& files = RealFileSystem(), InterruptFlag* interrupt = nullptr);

}  // namespace rgb565pack

#endif  // RGB565PACK_CONVERSION_RUN_PICTURE_RUN_H_
