// The README's promises about packing pictures, run against the built
// rgb565pack as a user would meet them: its quick start, its examples of the
// natural order, its promise about pictures.h's names, and its command for
// formats that rgb565pack does not read. The pictures are BMP files, which
// every build reads; a picture's format is told by its first bytes, so they
// may carry any name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "testing/bmp_file_writer.h"
#include "testing/program_run.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::ReadBytes;
using testing::RunProgram;
using testing::RunResult;
using testing::TempDir;
namespace fs = std::filesystem;

std::string Readme() { return ReadBytes(fs::path(RGB565PACK_SOURCE_DIR) / "README.md"); }

// The first block of indented lines after `marker` in the README.
std::vector<std::string> IndentedLinesAfter(const std::string& marker) {
  const std::string readme = Readme();
  size_t at = readme.find(marker);
  EXPECT_NE(at, std::string::npos) << marker;
  std::vector<std::string> lines;
  for (at = readme.find("\n    ", at) + 1;
       at < readme.size() && readme.compare(at, 4, "    ") == 0;) {
    const size_t end = readme.find('\n', at);
    lines.push_back(readme.substr(at + 4, end - at - 4));
    at = end + 1;
  }
  return lines;
}

void Picture(const fs::path& path, uint16_t width = 2, uint16_t height = 2) {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(WriteBmpFile(path.string(), width, height, [](unsigned x, unsigned y) {
    return Bgr{static_cast<uint8_t>(x * 60), static_cast<uint8_t>(y * 90), 30};
  }));
}

// The quick start: a folder of pictures in, the four files out, and
// rgb565unpack agrees with them.
TEST(ReadmeTest, QuickStart) {
  const TempDir dir;
  fs::create_directories(dir.path() / "work");
  Picture(dir.path() / "work/icons/splash screen.png", 16, 8);
  Picture(dir.path() / "work/icons/icon.png");
  const RunResult packed = RunProgram("rgb565pack", dir.path() / "work", "icons/", dir.path());
  EXPECT_EQ(packed.status, 0) << packed.err;
  EXPECT_EQ(packed.err, "");
  EXPECT_EQ(ReadBytes(dir.path() / "work/BMP_DATA/names.txt"),
            "000 icon.png\n001 splash screen.png\n");
  EXPECT_NE(ReadBytes(dir.path() / "work/BMP_DATA/pictures.h")
                .find("#define PICTURE_SPLASH_SCREEN 1 /* splash screen.png */"),
            std::string::npos);
  EXPECT_EQ(RunProgram("rgb565unpack", dir.path() / "work", "--check", dir.path()).status, 0);
}

// "-o DIR, which is made, with any folder above it, when it is missing. A
// file given twice is packed once."
TEST(ReadmeTest, MakesTheOutputFoldersAndPacksAFileGivenTwiceOnce) {
  const TempDir dir;
  Picture(dir.path() / "in/a.png");
  Picture(dir.path() / "in/b.png");
  const RunResult packed = RunProgram("rgb565pack", dir.path(),
                                      "-q -o made/deep/er in in/a.png ./in//a.png in", dir.path());
  ASSERT_EQ(packed.status, 0) << packed.err;
  EXPECT_EQ(ReadBytes(dir.path() / "made/deep/er/names.txt"), "000 a.png\n001 b.png\n");
  EXPECT_NE(packed.err.find("were given more than once, each packed once: in"), std::string::npos)
      << packed.err;
}

// Each line of the README's examples is in natural order: given in reverse,
// rgb565pack numbers the names as the line lists them.
TEST(ReadmeTest, TheOrderExamplesAreTheOrder) {
  const std::vector<std::string> lines =
      IndentedLinesAfter("<!-- order examples: each line is in natural order -->");
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    std::vector<std::string> names;
    for (size_t at = 0; at < line.size();) {
      size_t end = line.find("   ", at);
      if (end == std::string::npos) end = line.size();
      names.push_back(line.substr(at, end - at));
      at = line.find_first_not_of(' ', end);
    }
    const bool ascii = std::all_of(line.begin(), line.end(), [](char c) { return c >= 0; });
    if (!ascii && testing::UnderWindows())
      continue;  // the narrow Windows calls take no UTF-8 names
    const TempDir dir;
    std::string arguments, expected;
    for (size_t i = names.size(); i-- > 0;) {
      Picture(dir.path() / "in" / names[i]);
      arguments += " 'in/" + names[i] + "'";
    }
    for (size_t i = 0; i < names.size(); ++i) {
      expected += std::string(i < 10 ? "00" : "0") + std::to_string(i) + " " + names[i] + "\n";
    }
    const RunResult packed = RunProgram("rgb565pack", dir.path(), "-q" + arguments, dir.path());
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(ReadBytes(dir.path() / "BMP_DATA/names.txt"), expected);
  }
}

// The README's examples of constants ("`splash screen.png` is
// `PICTURE_SPLASH_SCREEN`, `日本 logo.png` `PICTURE_U65E5_U672C_LOGO`"), each a
// name followed by its constant, are what rgb565pack writes in pictures.h.
TEST(ReadmeTest, TheNameExamplesAreTheConstants) {
  const std::string readme = Readme();
  const size_t begin = readme.find("**Names.**"), end = readme.find("\n\n", begin);
  ASSERT_NE(begin, std::string::npos);
  const std::string paragraph = readme.substr(begin, end - begin);
  const std::regex example("`([^`]+\\.png)`(\\s+is)?\\s+`(PICTURE_[A-Z0-9_]+)`");
  std::vector<std::pair<std::string, std::string>> examples;
  for (auto it = std::sregex_iterator(paragraph.begin(), paragraph.end(), example);
       it != std::sregex_iterator(); ++it) {
    examples.emplace_back((*it)[1], (*it)[3]);
  }
  ASSERT_GE(examples.size(), 3u) << paragraph;
  if (testing::UnderWindows()) GTEST_SKIP() << "the narrow Windows calls take no UTF-8 names";
  const TempDir dir;
  std::string arguments;
  for (const auto& [name, constant] : examples) {
    Picture(dir.path() / "in" / name);
    arguments += " 'in/" + name + "'";
  }
  const RunResult packed = RunProgram("rgb565pack", dir.path(), "-q" + arguments, dir.path());
  ASSERT_EQ(packed.status, 0) << packed.err;
  const std::string header = ReadBytes(dir.path() / "BMP_DATA/pictures.h");
  for (const auto& [name, constant] : examples) {
    EXPECT_NE(header.find("#define " + constant + " "), std::string::npos)
        << name << " as " << constant << " in\n"
        << header;
  }
}

// Adding a picture whose name shares another's stem: the constant that named
// the first picture is gone, and every constant still names its own picture.
TEST(ReadmeTest, AConstantNamesItsPictureOrIsGone) {
  const TempDir dir;
  Picture(dir.path() / "in/a.png");
  Picture(dir.path() / "in/icon.png");
  ASSERT_EQ(RunProgram("rgb565pack", dir.path(), "-q in", dir.path()).status, 0);
  const std::string before = ReadBytes(dir.path() / "BMP_DATA/pictures.h");
  EXPECT_NE(before.find("#define PICTURE_A 0 /* a.png */"), std::string::npos) << before;
  Picture(dir.path() / "in/a.gif");
  Picture(dir.path() / "in/icon-2.png");
  ASSERT_EQ(RunProgram("rgb565pack", dir.path(), "-q in", dir.path()).status, 0);
  const std::string after = ReadBytes(dir.path() / "BMP_DATA/pictures.h");
  EXPECT_EQ(after.find("#define PICTURE_A "), std::string::npos) << after;
  for (const char* line :
       {"#define PICTURE_A_GIF 0 /* a.gif */", "#define PICTURE_A_PNG 1 /* a.png */",
        "#define PICTURE_ICON_2 2 /* icon-2.png */", "#define PICTURE_ICON 3 /* icon.png */"}) {
    EXPECT_NE(after.find(line), std::string::npos) << line << " in\n" << after;
  }
}

// The README's command for SVG pictures, run as written: ImageMagick makes
// PNGs, and rgb565pack packs them.
TEST(ReadmeTest, OtherFormatsThroughPng) {
  if (testing::UnderAnotherBuild()) GTEST_SKIP() << "the commands run on the host";
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
  const std::vector<std::string> commands = IndentedLinesAfter("**Other formats**");
  ASSERT_EQ(commands.size(), 2u);
  const TempDir dir;
  fs::create_directories(dir.path() / "art");
  for (const char* name : {"logo", "button"}) {
    testing::WriteBytes(dir.path() / "art" / (std::string(name) + ".svg"),
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" height=\"6\">"
                        "<rect width=\"8\" height=\"6\" fill=\"#ff0000\"/></svg>\n");
  }
  const std::string shell = "cd '" + dir.path().string() +
                            "' && PATH='" RGB565PACK_BIN_DIR "':\"$PATH\" && { " + commands[0] +
                            " && " + commands[1] + "; } >log 2>&1";
  ASSERT_EQ(std::system(shell.c_str()), 0) << ReadBytes(dir.path() / "log");
  EXPECT_EQ(ReadBytes(dir.path() / "BMP_DATA/names.txt"), "000 button.png\n001 logo.png\n");
}

// The refusal of such a file, and a folder's note on them, give the README's
// command as it stands there.
TEST(ReadmeTest, OtherFormatsAreRefusedWithTheReadmeCommand) {
  const std::vector<std::string> commands = IndentedLinesAfter("**Other formats**");
  ASSERT_EQ(commands.size(), 2u);
  const TempDir dir;
  fs::create_directories(dir.path() / "art");
  testing::WriteBytes(dir.path() / "art/logo.svg", "<svg width=\"12\" height=\"6\"/>\n");
  Picture(dir.path() / "art/fine.png");
  const RunResult refused = RunProgram("rgb565pack", dir.path(), "art/logo.svg", dir.path());
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("is an SVG drawing, which rgb565pack does not read; convert it to "
                             "PNG first, for example with ImageMagick: " +
                             commands[0]),
            std::string::npos)
      << refused.err;
  const RunResult noted = RunProgram("rgb565pack", dir.path(), "-q art", dir.path());
  EXPECT_EQ(noted.status, 0) << noted.err;
  EXPECT_NE(noted.err.find("logo.svg (SVG); convert them to PNG first, for example with "
                           "ImageMagick: " +
                           commands[0]),
            std::string::npos)
      << noted.err;
}

}  // namespace
}  // namespace rgb565pack
