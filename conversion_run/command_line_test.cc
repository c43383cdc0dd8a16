/*
 * Checks ReadCommandLine, mostly through tables whose rows pair a list of arguments with the
 * options or the error text it should give. Rows that must succeed first require kPackPictures,
 * and only then compare the stored options; rows that must fail compare the action and the exact
 * message. The pictures named are only text here and need not exist.
 */
#include "conversion_run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/path.h"

namespace rgb565pack {
namespace {

using Action = CommandLine::Action;

// An empty list is a valid command, unlike options without pictures, which are a mistake.
TEST(CommandLineTest, NoArgumentsConvertTheSeries) {
  EXPECT_EQ(ReadCommandLine({}).action, Action::kConvertSeries);
}

// The rows mix long and short names, joined and separate values, and pictures between options.
TEST(CommandLineTest, PicturesAndOptions) {
  const std::string default_output = std::string(".") + kPathSeparator + "BMP_DATA";
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> inputs;
    std::string output;
    // Black unless given. #3c8 doubles each digit into 33 cc 88, and GREY shows that the case of a
    // name is ignored.
    Rgb background;
    Dither dither;
    // 0 when the option is not given, 128 when it is given without a value.
    unsigned hard_edges;
    uint32_t panel_width, panel_height;
    bool quiet;
  } cases[] = {
      {{"icons"}, {"icons"}, default_output, {0, 0, 0}, Dither::kNone, 0, 0, 0, false},
      {{"-o", "out", "a.png", "--background", "#FF00ff", "b.jpg"},
       {"a.png", "b.jpg"},
       "out",
       {255, 0, 255},
       Dither::kNone,
       0,
       0,
       0,
       false},
      {{"--output=out dir", "-bmagenta", "--dither=ordered", "--hard-edges", "x"},
       {"x"},
       "out dir",
       {255, 0, 255},
       Dither::kOrdered,
       128,
       0,
       0,
       false},
      {{"-ofw", "-b", "#3c8", "-d", "none", "--hard-edges=200", "--panel", "320x240", "-q", "p"},
       {"p"},
       "fw",
       {0x33, 0xcc, 0x88},
       Dither::kNone,
       200,
       320,
       240,
       true},
      // After "--", everything is a picture, however it looks.
      {{"--", "-q", "--help"},
       {"-q", "--help"},
       default_output,
       {0, 0, 0},
       Dither::kNone,
       0,
       0,
       0,
       false},
      {{"-", "Grey.png", "--background=GREY"},
       {"-", "Grey.png"},
       default_output,
       {128, 128, 128},
       Dither::kNone,
       0,
       0,
       0,
       false},
  };
  for (const auto& c : cases) {
    // The first argument names the row in a failure, so each row needs at least one.
    SCOPED_TRACE(c.arguments.front());
    const CommandLine line = ReadCommandLine(c.arguments);
    // Ends the test at the first row that is refused, since its options may be only partly filled
    // in, and shows the error text.
    ASSERT_EQ(line.action, Action::kPackPictures) << line.error;
    const PictureRunOptions& options = line.pictures;
    EXPECT_EQ(options.inputs, c.inputs);
    EXPECT_EQ(options.output_folder, c.output);
    EXPECT_EQ(options.prep.background.red, c.background.red);
    EXPECT_EQ(options.prep.background.green, c.background.green);
    EXPECT_EQ(options.prep.background.blue, c.background.blue);
    EXPECT_EQ(options.prep.dither, c.dither);
    EXPECT_EQ(options.prep.hard_edge_threshold, c.hard_edges);
    EXPECT_EQ(options.panel_width, c.panel_width);
    EXPECT_EQ(options.panel_height, c.panel_height);
    EXPECT_EQ(options.quiet, c.quiet);
  }
}

// The byte order, and where the C source goes: a bare name beside pictures.h
// in the output folder, whichever comes first; a path as given.
TEST(CommandLineTest, TheByteOrderAndTheCSource) {
  // The first row gives neither option and so holds the defaults: low first, and an empty
  // c_source, which must stay empty and not be joined to the output folder.
  const struct {
    std::vector<std::string> arguments;
    ByteOrder order;
    std::string c_source;
  } cases[] = {
      {{"a.png"}, ByteOrder::kLowFirst, ""},
      {{"--byte-order", "high-first", "a.png"}, ByteOrder::kHighFirst, ""},
      {{"--byte-order=low-first", "--c-source=pictures.c", "-o", "fw", "a.png"},
       ByteOrder::kLowFirst,
       JoinPath("fw", "pictures.c")},
      {{"--c-source", JoinPath("src", "art.c"), "-o", "fw", "a.png"},
       ByteOrder::kLowFirst,
       JoinPath("src", "art.c")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const CommandLine line = ReadCommandLine(c.arguments);
    ASSERT_EQ(line.action, Action::kPackPictures) << line.error;
    EXPECT_EQ(line.pictures.byte_order, c.order);
    EXPECT_EQ(line.pictures.c_source, c.c_source);
  }
}

// Help and version are looked for before any option is judged, so --bogus and -x raise no error
// here. The last line shows the limit: after "--", --version is the name of a picture.
TEST(CommandLineTest, HelpAndVersionWinWhereverTheyStand) {
  EXPECT_EQ(ReadCommandLine({"a.png", "-h"}).action, Action::kHelp);
  EXPECT_EQ(ReadCommandLine({"--help", "--bogus"}).action, Action::kHelp);
  EXPECT_EQ(ReadCommandLine({"-x", "--version"}).action, Action::kVersion);
  EXPECT_EQ(ReadCommandLine({"--", "--version"}).action, Action::kPackPictures);
}

// Messages are compared whole, so a change of wording in command_line.cc must be made here too.
// For --hard-edges, 0 and 256 lie just outside the range of 1 to 255; --panel=0x240 splits at the
// x into 0 and 240, and 0 is below the least width of 1.
TEST(CommandLineTest, MistakesAreNamed) {
  const struct {
    // The last row has valid options but no picture, which is found only once all the arguments
    // have been read.
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--bogus", "a.png"}, "unknown option --bogus"},
      {{"-x.png"}, "unknown option -x.png"},
      {{"a.png", "-o"}, "-o needs a folder"},
      {{"a.png", "--output="}, "--output needs a folder"},
      {{"a.png", "-b", "beige"},
       "beige is not a colour: give #rrggbb, #rgb or a name such as black, white or magenta"},
      {{"a.png", "-b", "#12345g"},
       "#12345g is not a colour: give #rrggbb, #rgb or a name such as black, white or magenta"},
      {{"a.png", "--dither", "floyd"}, "--dither takes none or ordered, not floyd"},
      {{"a.png", "--hard-edges=0"}, "--hard-edges takes an alpha from 1 to 255, not 0"},
      {{"a.png", "--hard-edges=256"}, "--hard-edges takes an alpha from 1 to 255, not 256"},
      {{"a.png", "--panel", "320"},
       "--panel takes the panel's size as WIDTHxHEIGHT, such as 320x240"},
      {{"a.png", "--panel=0x240"},
       "--panel takes the panel's size as WIDTHxHEIGHT, such as 320x240"},
      {{"a.png", "--byte-order", "big"}, "--byte-order takes low-first or high-first, not big"},
      {{"a.png", "--byte-order"}, "--byte-order needs low-first or high-first"},
      {{"a.png", "--c-source="}, "--c-source needs a file name"},
      {{"-q=yes", "a.png"}, "-q takes no value"},
      {{"--quiet=yes", "a.png"}, "--quiet takes no value"},
      {{"-q", "-d", "ordered"},
       "no pictures given: name picture files or folders, or give no arguments at all to "
       "convert BMP_FILE into BMP_DATA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const CommandLine line = ReadCommandLine(c.arguments);
    // Both checks let the loop go on after a failure, so one run shows every row that is wrong.
    EXPECT_EQ(line.action, Action::kError);
    EXPECT_EQ(line.error, c.error);
  }
}

}  // namespace
}  // namespace rgb565pack
