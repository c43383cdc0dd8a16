// Notes on the files in BMP_FILE that look like pictures but were not
// converted, so that a series that ended early, or a name the tool does not
// match, is never passed over in silence. Only names are looked at: nothing in
// the listing is opened.
//
// A name looks like a picture when it ends in ".bmp" in any case. Such a file
// is not converted when:
// - it is NNN.bmp with NNN past the end of the series (the series ended at the
//   first number that could not be opened, which the note names);
// - its name differs from NNN.bmp only in case ("002.BMP"), where names match
//   case (on Windows, 002.BMP is 002.bmp);
// - its name is not three digits and ".bmp" ("2.bmp", "0002.bmp",
//   "002.bmp.bmp", "logo.bmp");
// - its number is 1000 or above.
// Each reason gets one line, which names a few files and counts the rest.
#ifndef RGB565PACK_CONVERSION_RUN_SERIES_NOTES_H_
#define RGB565PACK_CONVERSION_RUN_SERIES_NOTES_H_

#include <string>
#include <vector>

#include "program/working_folder.h"

namespace rgb565pack {

// `names` is BMP_FILE's listing; `end` is the first number that was not
// converted (1000 when 000 to 999 all were); `case_matters` tells whether the
// file system tells 002.BMP from 002.bmp. The lines are in the order of the
// reasons above, without the program's name.
std::vector<std::string> NotesOnUnconverted(std::vector<std::string> names, unsigned end,
                                            bool case_matters = kNamesMatchCase);

}  // namespace rgb565pack

#endif  // RGB565PACK_CONVERSION_RUN_SERIES_NOTES_H_
