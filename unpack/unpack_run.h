// rgb565unpack's work on one folder: checks that DIR/BMP_DATA/TABLE.BIN and
// BMPDATA.BIN agree, lists the pictures, and (unless only checking) writes each
// picture to DIR/BMP_PREVIEW/NNN.bmp as the panel will show it, and the contact
// sheet DIR/BMP_PREVIEW/index.html that shows each beside its source
// (contact_sheet.h).
//
// Both files are opened once, and the check and the previews read them through
// those same handles. The checks, in order: TABLE.BIN's length is a multiple of
// 16 and holds at most 1000 entries (rgb565pack never writes more); entry k has
// number k, its offset is the sum of the earlier pictures' 2 * xsize * ysize,
// and its reserved bytes are zero; BMPDATA.BIN's length is the sum over all
// pictures. The first that fails is named on `err` (which entry, which field,
// what was expected and what was found) and nothing is written. When either
// file changes while it is being read (rgb565pack ran meanwhile), the run fails
// with "changed while being read" and writes no contact sheet.
//
// Every preview and the page are written as new files and renamed into place
// (OutputFile's kReplace), so nothing planted in BMP_PREVIEW is written
// through, and only over files that rgb565unpack made (previews by the mark in
// their headers, the page by its first line): a BMP_PREVIEW that holds
// anything else at a name the run writes is refused, naming it, before
// anything is written; so is one that is BMP_FILE, BMP_DATA, DIR or the home
// folder, or that another user's link leads to in a folder that others may
// write (output_file.h's LinkTrust). Before writing, BMP_PREVIEW is cleared of
// new files that a killed run left and of previews numbered past this pair's
// count; nothing else in it is touched. A picture whose BMP would pass 4 GiB gets a note on `err` and no
// preview, and its card says so. A pair whose BMPDATA.BIN ends past 4 GiB - 1
// gets a warning on `err`: 32-bit readers cannot read it.
//
// Returns the exit status: 0 when the files agree (and the previews were
// written), 1 when they do not or changed, 2 when a file cannot be read or
// written (standard output included), on an interrupt, and out of memory.
#ifndef RGB565PACK_UNPACK_UNPACK_RUN_H_
#define RGB565PACK_UNPACK_UNPACK_RUN_H_

#include <cstdio>
#include <string>

#include "files/file_system.h"
#include "program/interruption.h"

namespace rgb565pack {

constexpr int kUnpackConsistent = 0;
constexpr int kUnpackInconsistent = 1;
constexpr int kUnpackFailed = 2;

// `files` is the file system, which tests replace; `interrupt`, when given, is
// looked at between rows.
int RunUnpack(const std::string& dir, bool check_only, std::FILE* out, std::FILE* err,
              FileSystem& files = RealFileSystem(), const InterruptFlag* interrupt = nullptr);

}  // namespace rgb565pack

#endif  // RGB565PACK_UNPACK_UNPACK_RUN_H_
