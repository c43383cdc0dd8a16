// The conversion run: the whole of rgb565pack's work in a working folder.
//
// It converts the unbroken series of pictures BMP_FILE/000.bmp, 001.bmp, ... up
// to the first number that cannot be opened, or up to 999, into new
// BMP_DATA/TABLE.BIN and BMPDATA.BIN (display_data_writer.h). For each picture
// it prints "NNN.BMP\txsize X  ,ysize Y  " on `out` and appends its table entry
// and its pixels. When 000 cannot be opened it prints "There is no BMP file!!!"
// instead, and the pair it leaves is empty.
//
// The pair is replaced only by a run that read every picture and wrote every
// byte without a fault. Any fault, an interrupt (`interrupt` raised), or
// running out of memory leaves the old pair byte for byte as it was.
//
// On `err`, one line each:
// - a warning for a picture whose header differs from the layout rgb565pack
//   reads (bmp_layout.h); it is converted all the same;
// - a warning when BMPDATA.BIN ends past 4 GiB - 1, which 32-bit readers
//   cannot read, naming the first picture that ends past it;
// - a number that exists but may not be read (permission, a loop of links) or
//   is not a regular file (a folder, FIFO or device, which is never read): the
//   series ends there, as at a missing number, which alone ends it without a
//   word;
// - a fault (status 2): no BMP_FILE folder (then nothing is changed and the
//   advice is to run in the folder that holds BMP_FILE and BMP_DATA); an output
//   file that cannot be created, written or renamed; a picture that cannot be
//   opened or read because the machine failed (too many open files, no memory,
//   a disk error, a name too long); a picture whose offset no longer fits
//   TABLE.BIN's 32-bit field; a report that cannot be written to `out` (the
//   pair is still replaced: it is right); an interrupt; no memory.
//   When the output files cannot be opened, the series is still walked and
//   reported.
// - notes on files in BMP_FILE that look like pictures but were not converted
//   (series_notes.h).
//
// Returns the exit status: 1 for a finished run (the tool's normal status), 2
// after a fault. `err` stays empty in a run without faults, warnings or notes.
#ifndef RGB565PACK_CONVERSION_RUN_CONVERSION_RUN_H_
#define RGB565PACK_CONVERSION_RUN_CONVERSION_RUN_H_

#include <cstdio>
#include <string>

#include "files/file_system.h"
#include "program/interruption.h"

namespace rgb565pack {

constexpr int kExitFinished = 1;
constexpr int kExitFailed = 2;

// `folder` is the working folder ("." for the current one). `files` is the
// file system, which tests replace; `interrupt`, when given, is looked at
// between rows.
int RunConversion(const std::string& folder, std::FILE* out, std::FILE* err,
                  FileSystem& files = RealFileSystem(), InterruptFlag* interrupt = nullptr);

}  // namespace rgb565pack

#endif  // RGB565PACK_CONVERSION_RUN_CONVERSION_RUN_H_
