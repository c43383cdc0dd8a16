#include "display_data/source_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rgb565pack {
namespace {

// Paths with spaces, '%', a newline and non-ASCII letters come back as they
// went in; a missing number stays empty.
TEST(SourceListTest, PathsComeBackAsTheyWentIn) {
  const std::vector<SourceRecord> records = {
      {"../icons/日本 logo.png", 2113, 1767434400123456789},
      {"a%20b\nc.png", 0, -5},
      {"/abs/x.png", ~0ull, INT64_MIN + 1},
  };
  const std::string text = SourcesText(records);
  EXPECT_EQ(text.rfind(kSourcesFirstLine, 0), 0u);
  EXPECT_NE(text.find("000 2113 1767434400123456789 ../icons/日本 logo.png\n"), std::string::npos);
  EXPECT_NE(text.find("001 0 -5 a%2520b%0Ac.png\n"), std::string::npos);
  std::vector<SourceRecord> read;
  ASSERT_TRUE(SourcesFromText(text, 4, &read));
  ASSERT_EQ(read.size(), 4u);
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(read[i].path, records[i].path);
    EXPECT_EQ(read[i].length, records[i].length);
    EXPECT_EQ(read[i].changed, records[i].changed);
  }
  EXPECT_TRUE(read[3].path.empty());
}

// What is not this tool's file, or names no source (a classic run's), is none.
TEST(SourceListTest, OnlyItsOwnFileWithSourcesCounts) {
  std::vector<SourceRecord> read;
  EXPECT_FALSE(SourcesFromText("000 1 2 a.png\n", 1, &read));
  EXPECT_FALSE(SourcesFromText(SourcesText({}), 1, &read));
  for (const char* line : {"000 xyz 2 a.png\n", "000 1 2\n", "000 1 a.png\n", "00 1 2 a.png\n"}) {
    EXPECT_FALSE(SourcesFromText(std::string(kSourcesFirstLine) + line, 1, &read)) << line;
  }
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(read[0].path.empty());
}

}  // namespace
}  // namespace rgb565pack
