// End-to-end tests of the numbered BMP series with pictures that users' own
// tools write: the commands that make exact 24-bit BMPs give pictures that
// convert exactly and without a warning, and what the tools write by default
// is either converted exactly or named in a warning, never silently turned
// into noise.
// Each tool is a test case of its own, skipped (and shown as skipped) where the
// tool is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "testing/bmp_file_writer.h"
#include "testing/png_file.h"
#include "testing/program_run.h"
#include "testing/served_layout.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::Lines;
using testing::ProgramPath;
using testing::ReadBytes;
using testing::Rgba;
using testing::RunResult;
using testing::SplitLines;
using testing::TempDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

// Runs a shell command in `folder`; true when it exits 0.
bool Shell(const fs::path& folder, const std::string& command) {
  const std::string line =
      "cd '" + folder.string() + "' && { " + command + "; } >tool.log 2>&1 </dev/null";
  return std::system(line.c_str()) == 0;
}

// Whether a shell command exits 0, run in a scratch folder.
bool Probe(const std::string& command) {
  const TempDir scratch;
  return Shell(scratch.path(), command);
}

// The Python that has Pillow: the one on PATH, or the system's; empty when
// neither has it. Asked once.
const std::string& PillowPython() {
  static const std::string python = [] {
    for (const char* candidate : {"python3", "/usr/bin/python3"}) {
      if (Probe(std::string(candidate) + " -c 'import PIL'")) return std::string(candidate);
    }
    return std::string();
  }();
  return python;
}

enum class Tool { kImageMagick, kFfmpeg, kPillow };

const char* ToolName(Tool tool) {
  switch (tool) {
    case Tool::kImageMagick:
      return "ImageMagick";
    case Tool::kFfmpeg:
      return "ffmpeg";
    case Tool::kPillow:
      return "Pillow";
  }
  return "?";
}

// How a test case names its tool.
void PrintTo(Tool tool, std::ostream* out) { *out << ToolName(tool); }

// Whether the tool is installed; each is asked once.
bool Available(Tool tool) {
  static const bool image_magick = Probe("convert -version | grep -q ImageMagick");
  static const bool ffmpeg = Probe("ffmpeg -version");
  switch (tool) {
    case Tool::kImageMagick:
      return image_magick;
    case Tool::kFfmpeg:
      return ffmpeg;
    case Tool::kPillow:
      return !PillowPython().empty();
  }
  return false;
}

// Commands that turn in.png into out.bmp, exact, in the layout the series reads.
const char kImageMagickCommand[] =
    "convert in.png -set colorspace sRGB -background black -alpha remove -alpha off -type "
    "truecolor BMP3:out.bmp";
const char kFfmpegCommand[] = "ffmpeg -i in.png -vf premultiply=inplace=1 -pix_fmt bgr24 out.bmp";
const char kPillowScript[] =
    "from PIL import Image\n"
    "\n"
    "picture = Image.open(\"in.png\").convert(\"RGBA\")\n"
    "flat = Image.new(\"RGB\", picture.size, \"black\")  # transparent parts become black\n"
    "flat.paste(picture, mask=picture.getchannel(\"A\"))\n"
    "flat.save(\"out.bmp\")\n";

// ImageMagick's ordered dither to RGB565's levels, which the page and
// rgb565pack's --dither ordered give too (picture_prep_test.cc).
const char kImageMagickDither[] =
    "convert in.png -set colorspace sRGB -background black -alpha remove -alpha off "
    "-ordered-dither o8x8,32,64,32 -type truecolor BMP3:out.bmp";

// What each tool does when not told how.
const char kImageMagickDefault[] = "convert in.png out.bmp";
const char kFfmpegDefault[] = "ffmpeg -i in.png out.bmp";
const char kPillowDefault[] = "from PIL import Image\nImage.open(\"in.png\").save(\"out.bmp\")\n";

// Runs a tool's command (a shell command, or a Python script for Pillow) in
// `folder`, where in.png is.
bool RunTool(Tool tool, const fs::path& folder, const std::string& command) {
  if (tool != Tool::kPillow) return Shell(folder, command);
  WriteBytes(folder / "script.py", command);
  return Shell(folder, PillowPython() + " script.py");
}

// A source picture: its PNG file is made in a folder, and it knows the pixels
// that the display should get (transparent parts black).
struct Source {
  const char* name;
  uint32_t width, height;
  std::vector<Rgba> pixels;
  bool with_alpha;

  std::vector<uint8_t> DisplayBgr() const {
    std::vector<uint8_t> bgr;
    for (const Rgba& p : pixels) {
      if (p.alpha == 0)
        bgr.insert(bgr.end(), {0, 0, 0});
      else
        bgr.insert(bgr.end(), {p.blue, p.green, p.red});
    }
    return bgr;
  }
};

// 13 x 7 (rows with alignment bytes) in many colours; with transparency, every
// fourth pixel is fully transparent over a colour that is not black.
Source Photo(bool with_alpha) {
  Source source{with_alpha ? "transparent" : "opaque", 13, 7, {}, with_alpha};
  for (uint32_t y = 0; y < source.height; ++y) {
    for (uint32_t x = 0; x < source.width; ++x) {
      const bool clear = with_alpha && (x + y) % 4 == 0;
      source.pixels.push_back({static_cast<uint8_t>(x * 19 + 7), static_cast<uint8_t>(y * 37 + 3),
                               static_cast<uint8_t>(x * y * 11 + 40),
                               static_cast<uint8_t>(clear ? 0 : 255)});
    }
  }
  return source;
}

// A two-colour logo, black on white.
Source Logo() {
  Source source{"two-colour logo", 20, 10, {}, false};
  for (uint32_t y = 0; y < 10; ++y) {
    for (uint32_t x = 0; x < 20; ++x) {
      const uint8_t v = x >= 5 && x < 15 && y >= 3 && y < 7 ? 0 : 255;
      source.pixels.push_back({v, v, v, 255});
    }
  }
  return source;
}

struct Case {
  Tool tool;
  std::string command;
  Source source;
  bool warns;
};

// Runs the cases of one tool, which is here, as one series: each output
// becomes the next picture. Returns the run, and each case's expected pixel
// data.
struct SeriesRun {
  RunResult run;
  std::vector<Case> cases;
  std::vector<const Case*> converted;
  std::vector<std::string> expected_pixels;
};

SeriesRun ConvertAll(const std::vector<Case>& all_cases, Tool tool, const TempDir& dir) {
  std::vector<Case> cases;
  for (const Case& c : all_cases) {
    if (c.tool == tool) cases.push_back(c);
  }
  SeriesRun result;
  result.cases = cases;
  const fs::path work = dir.path() / "work";
  fs::create_directories(work / "BMP_FILE");
  fs::create_directories(work / "BMP_DATA");
  for (const Case& c : result.cases) {
    const fs::path scratch = dir.path() / ("tool" + std::to_string(result.converted.size()));
    fs::create_directories(scratch);
    testing::WritePngFile(scratch / "in.png", c.source.width, c.source.height, c.source.pixels,
                          c.source.with_alpha);
    EXPECT_TRUE(RunTool(c.tool, scratch, c.command)) << c.command << "\n"
                                                     << ReadBytes(scratch / "tool.log");
    char name[16];
    std::snprintf(name, sizeof name, "%03zu.bmp", result.converted.size());
    fs::copy_file(scratch / "out.bmp", work / "BMP_FILE" / name);
    result.converted.push_back(&c);
    result.expected_pixels.push_back(testing::Rgb565Bytes(c.source.DisplayBgr()));
  }
  result.run = testing::RunProgram("rgb565pack", work, "", dir.path());
  return result;
}

std::string PicturePath(size_t number) {
  char path[48];
  std::snprintf(path, sizeof path, "./BMP_FILE/%03zu.bmp", number);
  return ProgramPath(path);
}

class PicturesFromToolsTest : public ::testing::TestWithParam<Tool> {
 protected:
  void SetUp() override {
    if (!Available(GetParam())) GTEST_SKIP() << ToolName(GetParam()) << " is not installed";
  }
};

INSTANTIATE_TEST_SUITE_P(EachTool, PicturesFromToolsTest,
                         ::testing::Values(Tool::kImageMagick, Tool::kFfmpeg, Tool::kPillow),
                         [](const ::testing::TestParamInfo<Tool>& info) {
                           return std::string(ToolName(info.param));
                         });

TEST_P(PicturesFromToolsTest, TheExactCommandsGiveExactPicturesWithoutWarnings) {
  std::vector<Case> cases;
  for (const bool with_alpha : {false, true}) {
    cases.push_back({Tool::kImageMagick, kImageMagickCommand, Photo(with_alpha), false});
    cases.push_back({Tool::kFfmpeg, kFfmpegCommand, Photo(with_alpha), false});
    cases.push_back({Tool::kPillow, kPillowScript, Photo(with_alpha), false});
  }
  cases.push_back({Tool::kImageMagick, kImageMagickCommand, Logo(), false});

  TempDir dir;
  const SeriesRun series = ConvertAll(cases, GetParam(), dir);
  EXPECT_EQ(series.run.status, 1);
  EXPECT_EQ(series.run.err, "");
  const std::string pixels = ReadBytes(dir.path() / "work" / "BMP_DATA" / "BMPDATA.BIN");
  size_t at = 0;
  for (size_t i = 0; i < series.converted.size(); ++i) {
    const Case& c = *series.converted[i];
    EXPECT_TRUE(pixels.substr(at, series.expected_pixels[i].size()) == series.expected_pixels[i])
        << ToolName(c.tool) << ", " << c.source.name << ": the pixels differ";
    at += series.expected_pixels[i].size();
  }
  EXPECT_EQ(at, pixels.size());
}

// What the tools write when not told how: each picture is either converted
// exactly, or warned about by name. The warnings are printed for a person to
// read.
TEST_P(PicturesFromToolsTest, DefaultOutputIsConvertedExactlyOrWarnedAbout) {
  const std::vector<Case> cases = {
      {Tool::kImageMagick, kImageMagickDefault, Photo(false), true},  // a 124-byte header
      {Tool::kImageMagick, kImageMagickDefault, Photo(true), true},   // 32 bits, bit fields
      {Tool::kFfmpeg, kFfmpegDefault, Photo(false), false},           // 24 bits, as served
      {Tool::kFfmpeg, kFfmpegDefault, Photo(true), true},             // 32 bits
      {Tool::kPillow, kPillowDefault, Photo(false), false},           // 24 bits, as served
      {Tool::kPillow, kPillowDefault, Photo(true), true},             // 32 bits
  };
  TempDir dir;
  const SeriesRun series = ConvertAll(cases, GetParam(), dir);
  EXPECT_EQ(series.run.status, 1);
  const std::string pixels = ReadBytes(dir.path() / "work" / "BMP_DATA" / "BMPDATA.BIN");
  const std::string table = ReadBytes(dir.path() / "work" / "BMP_DATA" / "TABLE.BIN");
  std::vector<std::string> warnings = SplitLines(series.run.err);
  size_t next_warning = 0, at = 0;
  for (size_t i = 0; i < series.converted.size(); ++i) {
    const Case& c = *series.converted[i];
    SCOPED_TRACE(std::string(ToolName(c.tool)) + ", " + c.source.name + ": " + c.command);
    const std::string start = "rgb565pack: warning: " + PicturePath(i) + " has ";
    const bool warned = next_warning < warnings.size() &&
                        warnings[next_warning].compare(0, start.size(), start) == 0;
    EXPECT_EQ(warned, c.warns);
    if (warned) std::cout << warnings[next_warning++] << "\n";
    // An exact conversion needs the picture's size, so read it from the table.
    const std::string entry = table.substr(16 * i, 16);
    const size_t bytes = 2 * (uint8_t(entry[2]) | uint8_t(entry[3]) << 8) *
                         (uint8_t(entry[4]) | uint8_t(entry[5]) << 8);
    if (!warned) {
      EXPECT_TRUE(pixels.substr(at, bytes) == series.expected_pixels[i])
          << "converted wrongly, silently";
    }
    at += bytes;
  }
  EXPECT_EQ(next_warning, warnings.size()) << series.run.err;
}

// What the exact commands give beyond 8-bit opaque pictures, on the tool's
// own output: a 16-bit source comes out on each component's nearest 8-bit value
// with ImageMagick, within 1 of it with Pillow and within 2 with ffmpeg; a
// partly transparent pixel blended onto black exactly, round(colour x alpha /
// 255), with ImageMagick and Pillow, and within 2 of it with ffmpeg.
TEST_P(PicturesFromToolsTest, SixteenBitAndSoftAlphaSourcesComeOutAsPromised) {
  const Tool tool = GetParam();
  const char* command = tool == Tool::kImageMagick ? kImageMagickCommand
                        : tool == Tool::kFfmpeg    ? kFfmpegCommand
                                                   : kPillowScript;
  constexpr uint32_t kWidth = 61, kHeight = 23;
  std::vector<uint16_t> wide;  // 16-bit components that round every way
  std::vector<Rgba> soft;      // a colour ramp under an alpha ramp
  std::vector<uint8_t> wide_expected, soft_expected;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const uint16_t rgb[3] = {static_cast<uint16_t>(x * 1087 + y * 29),
                               static_cast<uint16_t>(65535 - x * 997 - y * 131),
                               static_cast<uint16_t>((x * y * 613) & 0xFFFF)};
      for (int c = 2; c >= 0; --c) wide_expected.push_back((rgb[c] * 255u + 32767) / 65535);
      wide.insert(wide.end(), rgb, rgb + 3);
      const Rgba p{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(255 - y * 11),
                   static_cast<uint8_t>(x * y), static_cast<uint8_t>(x * 255 / (kWidth - 1))};
      soft.push_back(p);
      for (const uint8_t c : {p.blue, p.green, p.red}) {
        soft_expected.push_back(static_cast<uint8_t>((c * p.alpha + 127) / 255));
      }
    }
  }
  const int wide_slack = tool == Tool::kImageMagick ? 0 : tool == Tool::kPillow ? 1 : 2;
  const int soft_slack = tool == Tool::kFfmpeg ? 2 : 0;
  const struct {
    const char* what;
    std::function<void(const fs::path&)> write;
    const std::vector<uint8_t>& expected;
    int slack;
  } sources[] = {
      {"16-bit", [&](const fs::path& p) { testing::WritePng16File(p, kWidth, kHeight, wide); },
       wide_expected, wide_slack},
      {"soft alpha",
       [&](const fs::path& p) { testing::WritePngFile(p, kWidth, kHeight, soft, true); },
       soft_expected, soft_slack},
  };
  for (const auto& source : sources) {
    SCOPED_TRACE(source.what);
    const TempDir dir;
    source.write(dir.path() / "in.png");
    ASSERT_TRUE(RunTool(tool, dir.path(), command)) << ReadBytes(dir.path() / "tool.log");
    const std::vector<uint8_t> got =
        testing::PixelsAsServedLayout(ReadBytes(dir.path() / "out.bmp"));
    ASSERT_EQ(got.size(), source.expected.size());
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      worst = std::max(worst, std::abs(int{got[i]} - int{source.expected[i]}));
    }
    EXPECT_LE(worst, source.slack);
  }
}

// The ordered dither puts every component on one of the 32 or 64 levels that
// RGB565 keeps, so that packing loses nothing of the dither.
TEST(ImageMagickPictureTest, TheDitherCommandLandsOnTheLevelsThatPackingKeeps) {
  if (!Available(Tool::kImageMagick)) GTEST_SKIP() << "ImageMagick is not installed";
  std::vector<Rgba> gradient;
  for (uint32_t y = 0; y < 16; ++y) {
    for (uint32_t x = 0; x < 256; ++x) {
      gradient.push_back({static_cast<uint8_t>(x), static_cast<uint8_t>(x / 2 + y),
                          static_cast<uint8_t>(255 - x), 255});
    }
  }
  const TempDir dir;
  testing::WritePngFile(dir.path() / "in.png", 256, 16, gradient, false);
  ASSERT_TRUE(Shell(dir.path(), kImageMagickDither)) << ReadBytes(dir.path() / "tool.log");
  const std::vector<uint8_t> bgr = testing::PixelsAsServedLayout(ReadBytes(dir.path() / "out.bmp"));
  ASSERT_EQ(bgr.size(), 3u * 256 * 16);
  std::set<uint8_t> greens;
  for (size_t i = 0; i < bgr.size(); ++i) {
    const bool green = i % 3 == 1;
    const unsigned bits = green ? 6 : 5, top = (1u << bits) - 1;
    const unsigned packed = bgr[i] >> (8 - bits);  // what RGB565 keeps
    ASSERT_EQ((packed * 255 + top / 2) / top, bgr[i]) << "component " << i << " is off the levels";
    if (green) greens.insert(bgr[i]);
  }
  EXPECT_GT(greens.size(), 30u) << "not a dithered gradient";
}

// The README's Makefile rule treats rgb565pack's 1 as success and 2 as failure.
TEST(ReadmeMakefileTest, TreatsOneAsSuccessAndTwoAsFailure) {
  if (std::getenv("RGB565PACK_LEG") != nullptr) GTEST_SKIP() << "make runs the native build";
  if (!Probe("make --version")) GTEST_SKIP() << "make is not installed";
  const std::string readme = ReadBytes(fs::path(RGB565PACK_SOURCE_DIR) / "README.md");
  const size_t start = readme.find("```make\n");
  ASSERT_NE(start, std::string::npos);
  const std::string rule = readme.substr(start + 8, readme.find("```", start + 8) - (start + 8));
  EXPECT_NE(readme.find("rgb565pack || [ $? -eq 1 ]"), std::string::npos);
  const TempDir dir;
  fs::create_directories(dir.path() / "BMP_FILE");
  fs::create_directories(dir.path() / "BMP_DATA");
  WriteBytes(dir.path() / "Makefile", rule);
  testing::WritePngFile(dir.path() / "unused.png", 1, 1, {Rgba{}}, false);
  ASSERT_TRUE(
      WriteBmpFile((dir.path() / "BMP_FILE" / "000.bmp").string(), 4, 3, [](unsigned, unsigned) {
        return Bgr{1, 2, 3};
      }));
  const std::string make = "PATH='" RGB565PACK_BIN_DIR "':\"$PATH\" make";
  EXPECT_TRUE(Shell(dir.path(), make)) << ReadBytes(dir.path() / "tool.log");
  EXPECT_EQ(fs::file_size(dir.path() / "BMP_DATA" / "TABLE.BIN"), 16u);
  fs::remove_all(dir.path() / "BMP_DATA");
  WriteBytes(dir.path() / "BMP_DATA", "a file, so that nothing can be written");
  EXPECT_FALSE(Shell(dir.path(), make)) << "status 2 must stop make";
}

// ImageMagick's plain command writes a two-colour logo as a 1-bit picture.
TEST(ImageMagickPictureTest, AOneBitLogoIsWarnedAbout) {
  if (!Available(Tool::kImageMagick)) GTEST_SKIP() << "ImageMagick is not installed";
  TempDir dir;
  const fs::path work = dir.path() / "work";
  fs::create_directories(work / "BMP_FILE");
  fs::create_directories(work / "BMP_DATA");
  ASSERT_TRUE(Shell(work / "BMP_FILE",
                    "convert -size 20x10 xc:white -fill black -draw 'rectangle 5,3 14,6' logo.png"
                    " && convert logo.png 000.bmp"));
  const RunResult run = testing::RunProgram("rgb565pack", work, "", dir.path());
  EXPECT_EQ(run.status, 1);
  std::cout << run.err;
  EXPECT_EQ(run.err.substr(0, run.err.find(';')),
            "rgb565pack: warning: " + PicturePath(0) +
                " has 1 bit per pixel, pixels at byte 130, a 108-byte information header and "
                "only 170 of the 654 bytes that its size needs (the missing pixels come out "
                "black)");
  EXPECT_EQ(SplitLines(run.err).size(), 1u);
}

}  // namespace
}  // namespace rgb565pack
