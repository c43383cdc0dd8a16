// The conversion run: the whole of rgb565pack's work in the working directory.
//
// It opens BMP_DATA/TABLE.BIN and BMP_DATA/BMPDATA.BIN (see display_data_writer.h
// for what a finished or interrupted run leaves in them), then converts the
// unbroken series of pictures BMP_FILE/000.bmp, 001.bmp, ... up to the first
// number that cannot be opened, or up to 999. For each picture it prints
// "NNN.BMP\txsize X  ,ysize Y  " on standard output and appends its table entry
// and its pixels. When 000 cannot be opened it prints "There is no BMP file!!!"
// instead.
//
// A picture whose header differs from the served layout (bmp_layout.h) is
// converted all the same, and gets one warning line on standard error that names
// it, says how it differs and what to do; the exit status does not change.
//
// Returns the exit status: 1 for a finished run (the tool's normal status), or
// 2 when an output file could not be opened, written or closed, or when a
// picture's offset in BMPDATA.BIN no longer fits TABLE.BIN's 32-bit field. Each
// such fault gets one line on standard error; after an output fault the series is
// still walked and reported, after the offset fault the run stops before that
// picture. Standard error stays empty in a run without faults or warnings.
#ifndef RGB565PACK_CONVERSION_RUN_CONVERSION_RUN_H_
#define RGB565PACK_CONVERSION_RUN_CONVERSION_RUN_H_

namespace rgb565pack {

constexpr int kExitFinished = 1;
constexpr int kExitFailed = 2;

int RunConversion();

}  // namespace rgb565pack

#endif  // RGB565PACK_CONVERSION_RUN_CONVERSION_RUN_H_
