// The conversion run: the whole of rgb565pack's work in a working folder.
//
// It opens BMP_DATA/TABLE.BIN and BMP_DATA/BMPDATA.BIN (see display_data_writer.h
// for what a finished or interrupted run leaves in them), then converts the
// unbroken series of pictures BMP_FILE/000.bmp, 001.bmp, ... up to the first
// number that cannot be opened, or up to 999. For each picture it prints
// "NNN.BMP\txsize X  ,ysize Y  " on `out` and appends its table entry and its
// pixels. When 000 cannot be opened it prints "There is no BMP file!!!" instead.
//
// On `err`, one line each:
// - a warning for a picture whose header differs from the served layout
//   (bmp_layout.h); it is converted all the same;
// - a number that exists but cannot be opened, or is not a regular file (a
//   folder, FIFO or device, which is never read): the series ends there, as at
//   a missing number, which alone ends it without a word;
// - a fault (status 2): an output file that cannot be opened, written or
//   closed; a picture whose read fails after it was opened (its rows are
//   written as zeros, so that the table and the pixel data stay a pair); a
//   picture whose offset in BMPDATA.BIN no longer fits TABLE.BIN's 32-bit field
//   (the run stops before it); and a report that cannot be written to `out`.
//   When either output file cannot be opened, neither is changed, and the
//   series is still walked and reported.
//
// Returns the exit status: 1 for a finished run (the tool's normal status), 2
// after a fault. `err` stays empty in a run without faults or warnings.
#ifndef RGB565PACK_CONVERSION_RUN_CONVERSION_RUN_H_
#define RGB565PACK_CONVERSION_RUN_CONVERSION_RUN_H_

#include <cstdio>
#include <string>

#include "files/file_system.h"

namespace rgb565pack {

constexpr int kExitFinished = 1;
constexpr int kExitFailed = 2;

// `folder` is the working folder ("." for the current one); `open_picture`
// opens the pictures, and is only changed by tests.
int RunConversion(const std::string& folder, std::FILE* out, std::FILE* err,
                  FileOpener open_picture = OpenForReading);

}  // namespace rgb565pack

#endif  // RGB565PACK_CONVERSION_RUN_CONVERSION_RUN_H_
