#include "files/printable_name.h"

#include <gtest/gtest.h>

namespace rgb565pack {
namespace {

TEST(PrintableNameTest, QuotesOnlyWhatCouldMoveTheTerminalOrForgeALine) {
  const struct {
    std::string name, printed;
  } cases[] = {
      {"./BMP_FILE/000.bmp", "./BMP_FILE/000.bmp"},
      {"Bilder/Grüße €.bmp", "Bilder/Grüße €.bmp"},  // UTF-8 text stays as it is
      {"a\033[2Jb", "'a'$'\\033''[2Jb'"},
      {"x.bmp\nrgb565pack: forged", "'x.bmp'$'\\012''rgb565pack: forged'"},
      {"it's\t", "'it'\\''s'$'\\011'''"},
      {"\x7F", "''$'\\177'''"},
      {"\xC3", "''$'\\303'''"},                              // a cut sequence
      {"\xC0\xAF", "''$'\\300'''$'\\257'''"},                // an overlong "/"
      {"\xED\xA0\x80", "''$'\\355'''$'\\240'''$'\\200'''"},  // a UTF-16 surrogate, D800
      {"\xC2\x9B"
       "31m",
       "''$'\\302'''$'\\233''31m'"},  // C1 control: CSI
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableName(c.name), c.printed) << c.name;
}

}  // namespace
}  // namespace rgb565pack
