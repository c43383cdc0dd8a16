// The page's packing against the command line's: the same pixels give the same
// TABLE.BIN and BMPDATA.BIN as rgb565pack, and the panel previews equal
// rgb565unpack's.
#include "web/page_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bitmap_input/bmp_pixel_reader.h"
#include "program/working_folder.h"
#include "testing/bmp_file_writer.h"
#include "testing/program_run.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::ReadBytes;
using testing::TempDir;
namespace fs = std::filesystem;

std::vector<uint8_t> Opaque(unsigned width, unsigned height, unsigned seed) {
  std::vector<uint8_t> rgba;
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 13 + seed), static_cast<uint8_t>(y * 7 + x),
                               static_cast<uint8_t>(x ^ y ^ seed), 255});
    }
  }
  return rgba;
}

TEST(PageSessionTest, PacksAsRgb565packAndPreviewsAsRgb565unpack) {
  TempDir dir;
  fs::create_directories(dir.path() / kPictureFolder);
  fs::create_directories(dir.path() / kDataFolder);
  fs::create_directories(dir.path() / "page");
  const struct { unsigned width, height; } sizes[] = {{5, 3}, {16, 16}, {0, 4}, {33, 2}};
  PageSession session(RealFileSystem(), dir / "page");
  ASSERT_TRUE(session.Begin({"0.png", "1.png", "2.png", "3.png"}, {}).ok());
  for (unsigned n = 0; n < 4; ++n) {
    const auto rgba = Opaque(sizes[n].width, sizes[n].height, n);
    ASSERT_TRUE(session.AddPicture(sizes[n].width, sizes[n].height, rgba.data()).ok());
    ASSERT_TRUE(WriteBmpFile(PicturePath(dir.path().string(), n), sizes[n].width, sizes[n].height,
                             [&](unsigned x, unsigned y) {
                               const uint8_t* p = &rgba[4 * (y * sizes[n].width + x)];
                               return Bgr{p[2], p[1], p[0]};
                             }));
  }
  ASSERT_TRUE(session.Finish().ok());
  const TempDir scratch;
  ASSERT_EQ(testing::RunProgram("rgb565pack", dir.path(), "", scratch.path()).status, 1);
  ASSERT_EQ(testing::RunProgram("rgb565unpack", dir.path(), "", scratch.path()).status, 0);
  EXPECT_EQ(ReadBytes(dir / "page/TABLE.BIN"), ReadBytes(TablePath(dir.path().string())));
  EXPECT_EQ(ReadBytes(dir / "page/BMPDATA.BIN"), ReadBytes(PixelDataPath(dir.path().string())));

  for (unsigned n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    std::vector<uint8_t> preview(4 * sizes[n].width * sizes[n].height);
    ASSERT_TRUE(session.Preview(n, preview.data()).ok());
    BmpPixelReader bmp;
    ASSERT_TRUE(bmp.Open(InFolder(dir.path().string(), kPreviewFolder, PictureName(n))).ok());
    for (unsigned y = 0; y < sizes[n].height; ++y) {
      const uint8_t* row = nullptr;
      ASSERT_TRUE(bmp.NextRow(&row).ok());
      for (unsigned x = 0; x < sizes[n].width; ++x) {
        const uint8_t* ours = &preview[4 * (y * sizes[n].width + x)];
        EXPECT_TRUE(ours[0] == row[3 * x + 2] && ours[1] == row[3 * x + 1] &&
                    ours[2] == row[3 * x] && ours[3] == 255)
            << x << ", " << y;
      }
    }
  }
}

TEST(PageSessionTest, RefusesWhatThePageCannotHold) {
  TempDir dir;
  PageSession session(RealFileSystem(), dir.path().string());
  ASSERT_TRUE(session.Begin({"wide.png", "huge.png"}, {}).ok());
  const uint8_t pixel[4] = {};
  const Status wide = session.AddPicture(65536, 1, pixel);
  EXPECT_TRUE(wide.IsTooLarge());
  EXPECT_EQ(wide.message(),
            "wide.png is 65536 x 1 pixels: a picture can be at most 65535 on a side");
  EXPECT_TRUE(session.Fits("huge.png", 65535, 8193).IsTooLarge());
  session.Abandon();
  EXPECT_EQ(testing::SortedNames(dir.path()), std::vector<std::string>{".rgb565pack.lock"});
}

}  // namespace
}  // namespace rgb565pack
