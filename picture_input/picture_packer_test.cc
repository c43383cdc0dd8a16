// The packer's own invariant: every picture named is begun, each is given
// exactly its height of rows, through the one door, in its place; else
// Finish refuses, naming the picture, and nothing is replaced.
#include "picture_input/picture_packer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "display_data/byte_order.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// `width` x `rows` RGBA pixels, with `alpha`.
std::vector<uint8_t> Pixels(uint32_t width, uint32_t rows, uint8_t alpha = 255) {
  std::vector<uint8_t> rgba(4 * size_t{width} * rows, 20);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = static_cast<uint8_t>(i);
    rgba[i + 3] = alpha;
  }
  return rgba;
}

// Pictures of these sizes given these rows, each row alone, then Finish. The
// file is written front to back, so a picture's rows go in only after every
// row of the pictures before it.
TEST(PicturePackerTest, FinishRefusesAPictureShortOfRowsOrPastItsHeight) {
  const struct {
    const char* what;
    std::vector<PicturePacker::SlotFacts> pictures;  // width, height and the rows to give
    size_t named;
    std::string refused;  // empty: Finish succeeds
  } cases[] = {
      {"every row", {{0, 2, 2, 2}, {0, 1, 1, 1}}, 2, ""},
      {"an empty picture", {{0, 3, 0, 0}, {0, 1, 1, 1}}, 2, ""},
      {"the first short of a row, and so the next",
       {{0, 2, 2, 1}, {0, 1, 1, 1}},
       2,
       "p0.png is 2 rows high and was given 1\np1.png is 1 row high and was given 0"},
      {"the last short of a row",
       {{0, 1, 1, 1}, {0, 2, 2, 1}},
       2,
       "p1.png is 2 rows high and was given 1"},
      {"one given no rows", {{0, 3, 1, 0}}, 1, "p0.png is 1 row high and was given 0"},
      {"a row past the height",
       {{0, 1, 1, 2}, {0, 1, 1, 1}},
       2,
       "p0.png is 1 row high and was given 2"},
      {"a picture named and never begun", {{0, 1, 1, 1}}, 2, "1 of 2 pictures were begun"},
      {"every fault named",
       {{0, 1, 1, 1}, {0, 1, 2, 1}},
       3,
       "2 of 3 pictures were begun\np1.png is 2 rows high and was given 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<std::string> names;
    for (size_t i = 0; i < c.named; ++i) {
      std::string name = "p";  // g++ 12 warns, wrongly, of "p" + std::to_string(i)
      names.push_back(name.append(std::to_string(i)).append(".png"));
    }
    PicturePacker packer;
    ASSERT_TRUE(packer.Begin(dir.path().string(), names, {}).ok());
    for (const PicturePacker::SlotFacts& picture : c.pictures) {
      PicturePacker::Slot slot;
      ASSERT_TRUE(packer.BeginPicture(picture.width, picture.height, &slot).ok());
      const std::vector<uint8_t> row = Pixels(picture.width, 1);
      for (uint64_t y = 0; y < picture.rows; ++y) {
        static_cast<void>(packer.AddRows(slot, row.data(), 1));  // Finish tells
      }
    }
    const Status finished = packer.Finish();
    EXPECT_EQ(finished.message(), c.refused);
    EXPECT_EQ(finished.IsInconsistent(), !c.refused.empty());
    EXPECT_EQ(fs::exists(dir / "TABLE.BIN"), c.refused.empty());
    EXPECT_EQ(fs::exists(dir / "BMPDATA.BIN"), c.refused.empty());
  }
}

// Rows reach the files only as the packer prepared them for the row that the
// picture wants next; anything else is refused, and nothing is written.
TEST(PicturePackerTest, TakesOnlyTheRowsThatThePictureWantsNext) {
  TempDir dir;
  PicturePacker packer, other;
  ASSERT_TRUE(packer.Begin(dir.path().string(), {"a.png", "b.png"}, {}).ok());
  PicturePacker::Slot a, b;
  ASSERT_TRUE(packer.BeginPicture(2, 2, &a).ok());
  const std::vector<uint8_t> rgba = Pixels(2, 1);
  PreparedRows rows;
  const struct {
    const char* what;
    const PicturePacker& by;
    uint32_t width, first_row;
  } refused[] = {
      {"another packer's", other, 2, 0},
      {"of another width", packer, 3, 0},
      {"for a later row", packer, 2, 1},
  };
  for (const auto& c : refused) {
    c.by.StartRows(c.width, c.first_row, &rows);
    const std::vector<uint8_t> row = Pixels(c.width, 1);
    c.by.PrepareRow(row.data(), &rows);
    EXPECT_EQ(packer.AddRows(a, rows).message(),
              "rows for a.png were not prepared for its row 0 in this packing")
        << c.what;
  }
  EXPECT_EQ(packer.AddRows({5}, rows).message(), "no picture 5 was begun");
  packer.StartRows(2, 0, &rows);
  packer.PrepareRow(rgba.data(), &rows);
  const Status first = packer.AddRows(a, rows);
  ASSERT_TRUE(first.ok()) << first.message();
  // The next picture's row before the last of this one: the file is written
  // front to back.
  ASSERT_TRUE(packer.BeginPicture(2, 1, &b).ok());
  EXPECT_EQ(packer.AddRows(b, rgba.data(), 1).message(),
            "rows for b.png came before the last rows of an earlier picture");
  PicturePacker::Slot past;
  EXPECT_EQ(packer.BeginPicture(1, 1, &past).message(), "a picture was begun past the 2 named");
  EXPECT_EQ(packer.Finish().message(),
            "a.png is 2 rows high and was given 1\nb.png is 1 row high and was given 0");
  EXPECT_FALSE(fs::exists(dir / "TABLE.BIN"));
  // Rows prepared before the next Begin are the last packing's.
  ASSERT_TRUE(packer.Begin(dir.path().string(), {"a.png"}, {}).ok());
  ASSERT_TRUE(packer.BeginPicture(2, 1, &a).ok());
  EXPECT_FALSE(packer.AddRows(a, rows).ok());
}

// The bytes of a file.
std::vector<uint8_t> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Written at their offsets, a picture's rows from another thread before the
// picture in front of it, and passed over in order, the pictures give the
// same files as written front to back, in either byte order; a picture is
// passed over only when it is the next, and rows go to an offset only after
// WriteAtOffsets. BMPDATA.BIN is made its whole length first, once every
// picture is begun.
TEST(PicturePackerTest, WritesPicturesAtTheirOffsetsAsInOrder) {
  const std::vector<std::string> names = {"a.png", "b.png", "c.png"};
  const uint32_t widths[] = {3, 5, 2}, heights[] = {2, 4, 3};
  for (ByteOrder order : {ByteOrder::kLowFirst, ByteOrder::kHighFirst}) {
    TempDir in_order, at_offsets;
    {
      PicturePacker packer;
      packer.SetByteOrder(order);
      ASSERT_TRUE(packer.Begin(in_order.path().string(), names, {}).ok());
      for (uint32_t i = 0; i < 3; ++i) {
        PicturePacker::Slot slot;
        ASSERT_TRUE(packer.BeginPicture(widths[i], heights[i], &slot).ok());
        const std::vector<uint8_t> rgba = Pixels(widths[i], heights[i], 200);
        ASSERT_TRUE(packer.AddRows(slot, rgba.data(), heights[i]).ok());
      }
      ASSERT_TRUE(packer.Finish().ok());
    }
    PicturePacker packer;
    packer.SetByteOrder(order);
    PreparedRows rows;
    std::vector<uint8_t> scratch;
    EXPECT_FALSE(packer.AddRowsAt({0}, rows, &scratch).ok());
    packer.WriteAtOffsets();
    ASSERT_TRUE(packer.Begin(at_offsets.path().string(), names, {}).ok());
    PicturePacker::Slot slots[3];
    bool placed = true;
    EXPECT_FALSE(packer.LengthenForOffsets(&placed).ok());  // not every picture is begun
    EXPECT_FALSE(placed);
    for (uint32_t i = 0; i < 3; ++i) {
      ASSERT_TRUE(packer.BeginPicture(widths[i], heights[i], &slots[i]).ok());
    }
    ASSERT_TRUE(packer.LengthenForOffsets(&placed).ok());
    EXPECT_TRUE(placed);
    EXPECT_EQ(packer.SkipPicture(slots[1]).message(),
              "cannot pass over b.png: it is not the next picture to write");
    std::thread writer([&] {  // b, in two bands, before a is written
      const std::vector<uint8_t> rgba = Pixels(widths[1], heights[1], 200);
      PreparedRows band;
      std::vector<uint8_t> own_scratch;
      for (uint32_t first : {0u, 3u}) {
        packer.StartRows(widths[1], first, &band);
        for (uint32_t y = first; y < (first == 0 ? 3u : heights[1]); ++y) {
          packer.PrepareRow(rgba.data() + 4 * size_t{widths[1]} * y, &band);
        }
        EXPECT_TRUE(packer.AddRowsAt(slots[1], band, &own_scratch).ok());
      }
    });
    writer.join();
    const std::vector<uint8_t> a = Pixels(widths[0], heights[0], 200);
    ASSERT_TRUE(packer.AddRows(slots[0], a.data(), heights[0]).ok());
    ASSERT_TRUE(packer.SkipPicture(slots[1]).ok());
    const std::vector<uint8_t> c = Pixels(widths[2], heights[2], 200);
    ASSERT_TRUE(packer.AddRows(slots[2], c.data(), heights[2]).ok());
    const Status finished = packer.Finish();
    ASSERT_TRUE(finished.ok()) << finished.message();
    for (const char* file : {"BMPDATA.BIN", "TABLE.BIN"}) {
      EXPECT_EQ(Bytes(at_offsets / file), Bytes(in_order / file)) << file;
    }
  }
}

// Each slot keeps where its picture starts and whether a row had a soft edge.
TEST(PicturePackerTest, SlotsKeepTheOffsetAndTheSoftEdges) {
  TempDir dir;
  PicturePacker packer;
  ASSERT_TRUE(packer.Begin(dir.path().string(), {"a.png", "b.png", "c.png"}, {}).ok());
  const uint8_t alphas[] = {255, 100, 0};
  for (uint32_t i = 0; i < 3; ++i) {
    PicturePacker::Slot slot;
    ASSERT_TRUE(packer.BeginPicture(3, 2, &slot).ok());
    EXPECT_EQ(slot.index, i);
    const std::vector<uint8_t> opaque = Pixels(3, 1), other = Pixels(3, 1, alphas[i]);
    ASSERT_TRUE(packer.AddRows(slot, opaque.data(), 1).ok());
    ASSERT_TRUE(packer.AddRows(slot, other.data(), 1).ok());
  }
  ASSERT_EQ(packer.slots().size(), 3u);
  EXPECT_EQ(packer.slots()[2].offset, 2u * 2 * 3 * 2);
  EXPECT_FALSE(packer.slots()[0].soft);
  EXPECT_TRUE(packer.slots()[1].soft);
  EXPECT_FALSE(packer.slots()[2].soft);  // transparent is no soft edge
  EXPECT_EQ(packer.soft_pictures(), 1u);
  EXPECT_TRUE(packer.Finish().ok());
}

// The packer places a picture at the
// last even start, 0xFFFFFFFE, and none at 0x100000000, judged when the
// picture is begun (its pixels never written: only the entries matter).
TEST(PicturePackerTest, PlacesPicturesUpTo4Gibibytes) {
  TempDir dir;
  PicturePacker packer;
  ASSERT_TRUE(packer.Begin(dir.path().string(), {"a.png", "b.png", "c.png", "d.png"}, {}).ok());
  PicturePacker::Slot slot;
  EXPECT_TRUE(packer.BeginPicture(65535, 32767, &slot).ok());
  EXPECT_TRUE(packer.BeginPicture(49151, 2, &slot).ok());
  EXPECT_EQ(packer.pixel_bytes(), 0xFFFFFFFEu);
  EXPECT_TRUE(packer.BeginPicture(1, 1, &slot).ok());
  const Status past = packer.BeginPicture(2, 2, &slot);
  EXPECT_TRUE(past.IsTooLarge());
  EXPECT_EQ(past.message(),
            "cannot place d.png: its pixels would start at byte 4294967296 of BMPDATA.BIN, past "
            "the 4 GiB that TABLE.BIN's 32-bit offset can hold");
  packer.Abandon();
}

}  // namespace
}  // namespace rgb565pack
