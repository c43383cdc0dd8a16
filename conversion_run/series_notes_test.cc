/*
 * Checks the exact wording, grouping and order of the notes for given listings. A table of cases
 * covers file systems that match case, and a second test covers one that does not.
 */
#include "conversion_run/series_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rgb565pack {
namespace {

TEST(SeriesNotesTest, NamesEachFileThatLooksLikeAPictureAndWasNotConverted) {
  const struct {
    const char* what;
    // Need not be sorted: 0003.bmp is listed fourth in its case but named first, and logo.Bmp,
    // last in byte order, becomes the "1 more".
    std::vector<std::string> names;
    // With 3, the series was 000 to 002: the note names 003.bmp as its end, and 004.bmp lies past
    // it.
    unsigned end;
    std::vector<std::string> lines;
  } cases[] = {
      {"a whole series and other files", {"000.bmp", "001.bmp", "notes.txt", "000.png"}, 2, {}},
      {"numbers after the gap and a name in capitals",
       {"000.bmp", "001.bmp", "002.bmp", "004.bmp", "005.BMP"},
       3,
       {"note: 004.bmp was not converted: the series ended at 003.bmp, the first number that "
        "could not be opened",
        "note: 005.BMP was not converted: names are matched exactly: three digits and a "
        "lower-case .bmp, such as 000.bmp"}},
      {"a doubled extension and other numbers",
       {"000.bmp", "002.bmp.bmp", "2.bmp", "0003.bmp", "logo.Bmp"},
       1,
       {"note: 0003.bmp, 002.bmp.bmp, 2.bmp and 1 more were not converted: names must be three "
        "digits and .bmp, such as 000.bmp"}},
      {"past 999",
       {"1000.bmp", "1001.bmp", "99999999999.bmp"},
       1000,
       {"note: 1000.bmp, 1001.bmp and 99999999999.bmp were not converted: the series ends at "
        "999.bmp"}},
      {"many after the gap",
       {"010.bmp", "011.bmp", "012.bmp", "013.bmp", "014.bmp"},
       0,
       {"note: 010.bmp, 011.bmp, 012.bmp and 2 more were not converted: the series ended at "
        "000.bmp, the first number that could not be opened"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // case_matters is given outright, so the expected lines do not depend on the platform's
    // kNamesMatchCase.
    EXPECT_EQ(NotesOnUnconverted(c.names, c.end, true), c.lines);
  }
}

// Where the file system does not tell 005.BMP from 005.bmp, it is just a number
// after the gap.
TEST(SeriesNotesTest, WithoutCaseAnUpperCaseNameIsANumber) {
  // Both 002 and 005 are past 1, so they share one line, and 005.BMP keeps its own spelling there.
  EXPECT_EQ(NotesOnUnconverted({"000.bmp", "002.bmp", "005.BMP"}, 1, false),
            std::vector<std::string>{"note: 002.bmp and 005.BMP were not converted: the series "
                                     "ended at 001.bmp, the first number that could not be "
                                     "opened"});
}

}  // namespace
}  // namespace rgb565pack
