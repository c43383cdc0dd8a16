// rgb565unpack's work on one folder: checks that DIR/BMP_DATA/TABLE.BIN and
// BMPDATA.BIN agree, lists the pictures, and (unless only checking) writes each
// picture to DIR/BMP_PREVIEW/NNN.bmp as the panel will show it, and the contact
// sheet DIR/BMP_PREVIEW/index.html that shows each beside its source
// (contact_sheet.h).
//
// The checks, in order: TABLE.BIN's length is a multiple of 16; entry k has
// number k, its offset is the sum of the earlier pictures' 2 * xsize * ysize,
// and its reserved bytes are zero; BMPDATA.BIN's length is the sum over all
// pictures. The first that fails is named on standard error (which entry,
// which field, what was expected and what was found) and nothing is written.
//
// Returns the exit status: 0 when the files agree (and the previews were
// written), 1 when they do not, 2 when a file cannot be read or written.
#ifndef RGB565PACK_UNPACK_UNPACK_RUN_H_
#define RGB565PACK_UNPACK_UNPACK_RUN_H_

#include <string>

namespace rgb565pack {

constexpr int kUnpackConsistent = 0;
constexpr int kUnpackInconsistent = 1;
constexpr int kUnpackFailed = 2;

int RunUnpack(const std::string& dir, bool check_only);

}  // namespace rgb565pack

#endif  // RGB565PACK_UNPACK_UNPACK_RUN_H_
