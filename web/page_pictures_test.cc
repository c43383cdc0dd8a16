/*
 * Checks PagePictures against real files: the rows it gives in bands must equal those of a decoder
 * opened directly on the same file, and a damaged file must be refused under its bare name. Both
 * tests work in a temporary folder, as the page does in its module's file system.
 */
#include "web/page_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "picture_input/picture_reader.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

const std::string kFixtures = RGB565PACK_PICTURE_FIXTURES;

// A fixture copied into a folder under the name the page's list gives it.
void Place(const testing::TempDir& folder, const std::string& fixture, const std::string& name) {
  std::filesystem::copy_file(kFixtures + "/" + fixture, folder / name);
}

TEST(PagePicturesTest, BandsOfRowsAreTheCommandLinesRows) {
  testing::TempDir folder;
  for (const char* fixture : {"png_rgba8.png", "png_interlaced.png", "jpeg_progressive.jpg",
                              "gif_offset.gif", "webp_lossy_alpha.webp", "bmp_v4.bmp"}) {
    // One name without an extension serves all the formats, so opening cannot lean on the name to
    // tell them apart.
    Place(folder, fixture, "shown name");
    std::unique_ptr<PictureReader> reader;
    ASSERT_TRUE(OpenPicture(RealFileSystem(), folder / "shown name", &reader).ok()) << fixture;
    PagePictures pictures;
    uint32_t number = 0, width = 0, height = 0;
    ASSERT_TRUE(pictures.Open(folder.path().string(), "shown name", &number, &width, &height).ok());
    ASSERT_EQ(width, reader->width());
    ASSERT_EQ(height, reader->height());
    std::vector<uint8_t> expected(size_t{width} * 4), band(size_t{width} * 4 * 3);
    for (uint32_t y = 0; y < height; y += 3) {
      // The last band may be short: a height of 8 is read as 3, 3 and 2 rows.
      const uint32_t rows = std::min<uint32_t>(3, height - y);
      ASSERT_TRUE(pictures.ReadRows(number, band.data(), rows).ok()) << fixture;
      for (uint32_t row = 0; row < rows; ++row) {
        ASSERT_TRUE(reader->ReadRow(expected.data()).ok());
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), band.begin() + row * width * 4))
            << fixture << " row " << y + row;
      }
    }
    EXPECT_FALSE(pictures.ReadRows(number, band.data(), 1).ok()) << "past the last row";
    pictures.Close(number);
    EXPECT_EQ(pictures.open_count(), 0u);
    // copy_file fails where its target exists, so the name must be free before the next fixture.
    std::filesystem::remove(folder / "shown name");
  }
}

TEST(PagePicturesTest, RefusalsNameTheFileAsTheListShowsIt) {
  testing::TempDir folder;
  const std::string png = testing::ReadBytes(kFixtures + "/png_rgb8.png");
  testing::WriteBytes(folder / "cut (2).png", png.substr(0, png.size() / 2));
  PagePictures pictures;
  uint32_t number = 0, width = 0, height = 0;
  Status opened = pictures.Open(folder.path().string(), "cut (2).png", &number, &width, &height);
  std::vector<uint8_t> rows;
  // Half a PNG may be refused at Open or only at its rows; either way the Status lands in
  // `opened`.
  if (opened.ok()) {  // the header is whole: the rows find the end
    rows.resize(size_t{width} * height * 4);
    opened = pictures.ReadRows(number, rows.data(), height);
  }
  ASSERT_FALSE(opened.ok());
  // rfind from position 0 can match only at the start, so the message must begin with the name.
  EXPECT_EQ(opened.message().rfind("cut (2).png is cut short", 0), 0u) << opened.message();
  EXPECT_EQ(opened.message().find(folder.path().string()), std::string::npos);
  // Holds for both ways to fail: without an open picture `number` is still 0, which the table does
  // not have.
  EXPECT_FALSE(pictures.ReadRows(number, rows.data(), 1).ok()) << "no row after a failure";
}

}  // namespace
}  // namespace rgb565pack
