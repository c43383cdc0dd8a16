#include "display_data/source_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rgb565pack {
namespace {

uint64_t HashOf(const std::string& bytes) {
  SourceHash hash;
  hash.Add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return hash.Value();
}

// Pieces of whole words give the hash of the whole; a byte more, even a zero
// that the last word's filling would hide, or one byte changed, gives another.
TEST(SourceListTest, HashTellsEveryByteAndTheLength) {
  const std::string bytes = "0123456789abcdefXYZ";
  SourceHash pieces;
  pieces.Add(reinterpret_cast<const uint8_t*>(bytes.data()), 8);
  pieces.Add(reinterpret_cast<const uint8_t*>(bytes.data()) + 8, bytes.size() - 8);
  EXPECT_EQ(pieces.Value(), HashOf(bytes));
  EXPECT_NE(HashOf(bytes), HashOf(bytes + '\0'));
  EXPECT_NE(HashOf(bytes), HashOf("0123456789abcdefXYz"));
  EXPECT_NE(HashOf(""), HashOf(std::string(8, '\0')));
}

// Paths with spaces, '%', a newline and non-ASCII letters come back as they
// went in; a missing number stays empty.
TEST(SourceListTest, PathsComeBackAsTheyWentIn) {
  const std::vector<SourceRecord> records = {
      {"../icons/日本 logo.png", 0x0123456789abcdefull},
      {"a%20b\nc.png", 1},
      {"/abs/x.png", ~0ull},
  };
  const std::string text = SourcesText(records);
  EXPECT_EQ(text.rfind(kSourcesFirstLine, 0), 0u);
  EXPECT_NE(text.find("000 0123456789abcdef ../icons/日本 logo.png\n"), std::string::npos);
  EXPECT_NE(text.find("001 0000000000000001 a%2520b%0Ac.png\n"), std::string::npos);
  std::vector<SourceRecord> read;
  ASSERT_TRUE(SourcesFromText(text, 4, &read));
  ASSERT_EQ(read.size(), 4u);
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(read[i].path, records[i].path);
    EXPECT_EQ(read[i].hash, records[i].hash);
  }
  EXPECT_TRUE(read[3].path.empty());
}

// What is not this tool's file, or names no source (a classic run's), is none.
TEST(SourceListTest, OnlyItsOwnFileWithSourcesCounts) {
  std::vector<SourceRecord> read;
  EXPECT_FALSE(SourcesFromText("000 0123456789abcdef a.png\n", 1, &read));
  EXPECT_FALSE(SourcesFromText(SourcesText({}), 1, &read));
  EXPECT_FALSE(SourcesFromText(std::string(kSourcesFirstLine) + "000 xyz a.png\n", 1, &read));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(read[0].path.empty());
}

}  // namespace
}  // namespace rgb565pack
