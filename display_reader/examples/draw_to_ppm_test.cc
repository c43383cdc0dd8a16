// The display reader's host example, built and run as a user would (natively
// and on the qemu-user legs): what it draws through a position and a clip that
// cut the picture must equal that region of rgb565unpack's preview, black
// around it, and exactly its last block must be marked last. The README's
// snippet must be an excerpt of the example, so that every name in it is
// declared in a file that compiles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "example/example_pictures.h"
#include "testing/program_run.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::ReadBytes;
using testing::RunResult;
namespace fs = std::filesystem;

// Whether `text` holds every part of `source` between "[snippet]" and
// "[snippet end]" lines, line by line, with its indentation taken off.
std::vector<std::string> Snippets(const std::string& source) {
  std::vector<std::string> snippets;
  for (size_t start = source.find("[snippet]"); start != std::string::npos;
       start = source.find("[snippet]", start + 1)) {
    const size_t from = source.find('\n', start) + 1;
    const size_t to = source.rfind('\n', source.find("[snippet end]", from)) + 1;
    std::string lines, body = source.substr(from, to - from);
    size_t indent = body.find_first_not_of(' ');
    for (size_t at = 0; at < body.size();) {
      size_t end = body.find('\n', at);
      std::string line = body.substr(at, end - at);
      lines += (line.size() >= indent ? line.substr(indent) : line) + "\n";
      at = end + 1;
    }
    snippets.push_back(lines);
  }
  return snippets;
}

TEST(DrawToPpmTest, DrawsWhatThePreviewShows) {
  if (testing::UnderWindows()) GTEST_SKIP() << "the example is built for POSIX hosts here";
  testing::TempDir dir;
  const fs::path work = dir.path() / "work";
  fs::create_directories(work / "BMP_FILE");
  fs::create_directories(work / "BMP_DATA");
  ASSERT_TRUE(WriteExamplePictures((work / "BMP_FILE").string()));
  ASSERT_EQ(testing::RunProgram("rgb565pack", work, "", dir.path()).status, 1);
  ASSERT_EQ(testing::RunProgram("rgb565unpack", work, "", dir.path()).status, 0);

  // Picture 003 is 320 x 240: at (-20, -10), through a clip at (5, 7) of
  // 200 x 150, on a 240 x 180 panel.
  const int x = -20, y = -10, clip_x = 5, clip_y = 7, clip_w = 200, clip_h = 150;
  const unsigned width = 240, height = 180;
  const RunResult run = testing::RunProgram(
      "draw_to_ppm", work,
      "BMP_DATA/TABLE.BIN BMP_DATA/BMPDATA.BIN 3 -20 -10 5 7 200 150 240 180 out.ppm", dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = testing::SplitLines(run.out);
  ASSERT_FALSE(lines.empty());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].ends_with(", last"), i + 1 == lines.size()) << lines[i];
  }

  const std::string ppm = ReadBytes(work / "out.ppm");
  const std::string header = "P6\n240 180\n255\n";
  ASSERT_EQ(ppm.substr(0, header.size()), header);
  ASSERT_EQ(ppm.size(), header.size() + 3 * width * height);
  const std::string bmp = ReadBytes(work / "BMP_PREVIEW" / "003.bmp");
  const unsigned stride = (3 * 320 + 3) / 4 * 4;
  unsigned differing = 0, drawn = 0;
  for (unsigned py = 0; py < height; ++py) {
    for (unsigned px = 0; px < width; ++px) {
      const int sx = static_cast<int>(px) - x, sy = static_cast<int>(py) - y;
      const bool inside =
          static_cast<int>(px) >= clip_x && static_cast<int>(px) < clip_x + clip_w &&
          static_cast<int>(py) >= clip_y && static_cast<int>(py) < clip_y + clip_h && sx >= 0 &&
          sx < 320 && sy >= 0 && sy < 240;
      const char* ours = &ppm[header.size() + 3 * (py * width + px)];
      std::string expected(3, '\0');
      if (inside) {
        const char* bgr = &bmp[54 + (239 - sy) * stride + 3 * sx];
        expected = {bgr[2], bgr[1], bgr[0]};
        ++drawn;
      }
      differing += std::string(ours, 3) != expected;
    }
  }
  EXPECT_EQ(drawn, 200u * 150u);
  EXPECT_EQ(differing, 0u);
}

TEST(DrawToPpmTest, TheReadmeSnippetIsAnExcerptOfTheExample) {
  const std::string readme =
      ReadBytes(fs::path(RGB565PACK_SOURCE_DIR) / "display_reader/README.md");
  const std::string source =
      ReadBytes(fs::path(RGB565PACK_SOURCE_DIR) / "display_reader/examples/draw_to_ppm.c");
  const auto snippets = Snippets(source);
  ASSERT_EQ(snippets.size(), 2u);
  for (const std::string& snippet : snippets) {
    EXPECT_NE(readme.find(snippet), std::string::npos) << "not in the README:\n" << snippet;
  }
}

}  // namespace
}  // namespace rgb565pack
