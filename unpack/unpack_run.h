// rgb565unpack's work on one pair: finds the folder that holds TABLE.BIN and
// BMPDATA.BIN (the folder given when it holds TABLE.BIN, else its BMP_DATA;
// with none given, ./BMP_DATA; found nowhere: NotFound with a hint that names
// the folders within that hold a pair), checks that they agree, lists the
// pictures, and (unless only checking) writes each picture to
// BMP_PREVIEW/NNN.bmp beside the pair's folder (or to the folder that -o
// names) as the panel will show it, and the contact sheet index.html there
// that shows each beside its source (contact_sheet.h): the file that the
// pair's sources.txt records (source_list.h), else BMP_FILE/NNN.bmp beside
// the pair's folder.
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
// Previews and the page are written only over files that rgb565unpack made
// (previews by the mark in their headers, the page by its first line; a
// preview of its own is written over where it stands, anything else is
// replaced by a new file renamed into place, so nothing planted in the
// previews' folder is written through: preview_bmp.h): a folder that holds
// anything else at a name the run writes is refused, naming it, before
// anything is written; so is one that is BMP_FILE, the pair's folder, the
// folder that holds it, a folder of the recorded sources or the home folder,
// or that another user's link leads to in a folder that others may write
// (output_file.h's LinkTrust). The folder is locked for the whole run, once.
// Before writing, it is cleared of new files that a killed run left and of
// previews numbered past this pair's count; nothing else in it is touched. A
// picture whose BMP would pass 4 GiB gets a note on `err` and no preview, and
// its card says so. A pair whose BMPDATA.BIN ends past 4 GiB - 1 gets a
// warning on `err`: 32-bit readers cannot read it.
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

struct UnpackOptions {
  // The folder given: the one that holds TABLE.BIN (rgb565pack's -o folder,
  // the CMake function's <target>_pictures, BMP_DATA), or the one that holds
  // BMP_DATA. Empty for none given: the working folder's BMP_DATA, as ever.
  std::string folder;
  // Where the previews go (-o); empty for BMP_PREVIEW beside the pair's folder.
  std::string preview_folder;
  bool check_only = false;  // --check
};

// `files` is the file system, which tests replace; `interrupt`, when given, is
// looked at between rows.
int RunUnpack(const UnpackOptions& options, std::FILE* out, std::FILE* err,
              FileSystem& files = RealFileSystem(), const InterruptFlag* interrupt = nullptr);
// The same for `dir` given as the folder.
int RunUnpack(const std::string& dir, bool check_only, std::FILE* out, std::FILE* err,
              FileSystem& files = RealFileSystem(), const InterruptFlag* interrupt = nullptr);

}  // namespace rgb565pack

#endif  // RGB565PACK_UNPACK_UNPACK_RUN_H_
