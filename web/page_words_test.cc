/*
 * Compares the exact text for chosen numbers, many of them next to a point where the rounding, the
 * unit or the grouping changes.
 */
#include "web/page_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace rgb565pack {
namespace {

// 1001 checks the plural and the comma together, as Counted writes its number through Grouped.
TEST(PageWordsTest, CountsTakeTheRightForm) {
  const struct {
    uint64_t count;
    const char* text;
  } cases[] = {{0, "0 pictures"}, {1, "1 picture"}, {2, "2 pictures"}, {1001, "1,001 pictures"}};
  for (const auto& c : cases) EXPECT_EQ(Counted(c.count, "picture", "pictures"), c.text);
}

TEST(PageWordsTest, SizesAsFileManagersShowThem) {
  const struct {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},
      {1, "1 byte"},
      {999, "999 bytes"},
      {1000, "1 KB"},
      // 1.049 rounds down to 1.0, shown without ".0"; 1.05 half up.
      {1049, "1 KB"},
      {1050, "1.1 KB"},
      {9949, "9.9 KB"},
      // Ten and more: whole units.
      {9950, "10 KB"},
      {10499, "10 KB"},
      {999499, "999 KB"},
      // Not "1000 KB".
      {999500, "1 MB"},
      {307200000, "307 MB"},
      {1073741824, "1.1 GB"},
      {UINT64_MAX, "18 EB"},
  };
  // The byte count goes into the failure message because the expected text can't identify the row:
  // 1000 and 1049 both expect "1 KB".
  for (const auto& c : cases) EXPECT_EQ(ByteSize(c.bytes), c.text) << c.bytes;
}

TEST(PageWordsTest, GroupsByThousands) {
  EXPECT_EQ(Grouped(0), "0");
  // The last number without a comma, then the first with one.
  EXPECT_EQ(Grouped(999), "999");
  EXPECT_EQ(Grouped(1000), "1,000");
  EXPECT_EQ(Grouped(1073741824), "1,073,741,824");
}

}  // namespace
}  // namespace rgb565pack
