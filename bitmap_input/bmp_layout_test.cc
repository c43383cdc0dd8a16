/*
 * Checks the row padding arithmetic and the exact wording of layout warnings, entirely in memory.
 * The warning cases share one path: Picture builds a small valid file from EncodeBmpHeader, a
 * case's function edits its bytes through Put or resizes it, and Describe hands the result to
 * DescribeLayoutDifferences. Each case starts from a newly built picture, so no edit carries over
 * to the next. Expected texts are compared whole, so the order of the differences and the words
 * joining them are part of what is tested.
 */
#include "bitmap_input/bmp_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::TempDir;
using testing::WriteBytes;

TEST(BmpLayoutTest, RowsArePaddedToFourBytes) {
  const struct {
    uint16_t xsize;
    // Five pixels take 15 bytes and round up to 16; ten take 30 and round up to 32. The widest row
    // has 196605 pixel bytes and 3 of padding.
    uint32_t stride;
  } cases[] = {{0, 0}, {1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {10, 32}, {65535, 196608}};
  for (const auto& c : cases) EXPECT_EQ(RowStride(c.xsize), c.stride) << "xsize " << c.xsize;
}

// A whole file in the served layout, 3 x 2, with `change` applied to it.
std::string Picture(void (*change)(std::string&) = nullptr) {
  const auto header = EncodeBmpHeader(3, 2);
  std::string file(header.begin(), header.end());
  // Two rows of 12 bytes after the 54-byte header give the 78 bytes that the expected texts count
  // from.
  file += std::string(2 * RowStride(3), '\x55');
  // The edit comes last, so that it can also cut or extend the pixel array.
  if (change != nullptr) change(file);
  return file;
}

// Overwrites `bytes` bytes, at most 4, in little-endian order and leaves the file's length alone.
// The field must lie inside the file, as nothing here checks `at`.
void Put(std::string& file, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
}

std::string Describe(const std::string& file) {
  return DescribeLayoutDifferences(reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

// Each header field that changes the pixels is named with the value the file
// holds; the fields that good writers fill in differently are not.
TEST(BmpLayoutTest, DescribesEveryDifferenceThatChangesThePixels) {
  // A size beyond 16 bits also changes the length that the file needs. Width -3 has the low half
  // 65533, so a row takes 196600 bytes, and two rows plus the header make 393254. Width 65539 has
  // the low half 3, so the 78 bytes still suffice and only the width is named.
  const struct {
    const char* what;
    void (*change)(std::string&);
    const char* words;  // empty: the picture has the served layout
  } cases[] = {
      {"served layout", nullptr, ""},
      {"file size field 0", [](std::string& f) { Put(f, 2, 0, 4); }, ""},
      {"reserved fields set", [](std::string& f) { Put(f, 6, 0xDEADBEEF, 4); }, ""},
      {"image size 0", [](std::string& f) { Put(f, 34, 0, 4); }, ""},
      {"resolution and colour counts",
       [](std::string& f) { Put(f, 38, 1, 4), Put(f, 42, 7, 4), Put(f, 46, 9, 4); }, ""},
      {"bytes after the pixels", [](std::string& f) { f += "trailing"; }, ""},
      {"zero width and height", [](std::string& f) { Put(f, 18, 0, 4), Put(f, 22, 0, 4); }, ""},
      {"widest and tallest", [](std::string& f) { Put(f, 18, 0xFFFF, 4), Put(f, 22, 0, 4); }, ""},
      {"1 bit per pixel", [](std::string& f) { Put(f, 28, 1, 2); }, "1 bit per pixel"},
      {"32 bits per pixel", [](std::string& f) { Put(f, 28, 32, 2); }, "32 bits per pixel"},
      {"RLE8", [](std::string& f) { Put(f, 30, 1, 4); }, "compression 1 (RLE8)"},
      {"bit fields", [](std::string& f) { Put(f, 30, 3, 4); }, "compression 3 (bit fields)"},
      {"odd compression", [](std::string& f) { Put(f, 30, 77, 4); }, "compression 77 (unknown)"},
      {"pixels elsewhere", [](std::string& f) { Put(f, 10, 138, 4); }, "pixels at byte 138"},
      {"V5 header", [](std::string& f) { Put(f, 14, 124, 4); }, "a 124-byte information header"},
      // OS/2's first header keeps its fields elsewhere: they are read from it.
      {"OS/2 1.x header",
       [](std::string& f) {
         // These sides are 2 bytes each, so a 4-byte write at 18 would spill into the one at 20.
         // The pixel offset keeps its 54 from EncodeBmpHeader.
         Put(f, 14, 12, 4), Put(f, 18, 7, 2), Put(f, 20, 9, 2), Put(f, 24, 8, 2);
       },
       "an OS/2 header (12 bytes) for 7 x 9 pixels of 8 bits, pixels at byte 54"},
      {"OS/2 2.x header", [](std::string& f) { Put(f, 14, 64, 4); },
       "an OS/2 2.x information header (64 bytes)"},
      {"a header of no BMP", [](std::string& f) { Put(f, 14, 20, 4); },
       "an information header of 20 bytes, which no kind of BMP has"},
      {"width past 16 bits", [](std::string& f) { Put(f, 18, 0x10003, 4); }, "a width of 65539"},
      {"negative width", [](std::string& f) { Put(f, 18, 0xFFFFFFFD, 4); },
       "a width of -3 and only 78 of the 393254 bytes that its size needs (the missing pixels "
       "come out black)"},
      // The height's low 16 bits, 65534, are the rows that are read: they are
      // not in the file either.
      {"top-down", [](std::string& f) { Put(f, 22, 0xFFFFFFFE, 4); },
       "a height of -2 (stored top row first: its low 16 bits make it 65534 rows tall, mostly "
       "black) and only 78 of the 786462 bytes that its size needs (the missing pixels come out "
       "black)"},
      {"height past 16 bits", [](std::string& f) { Put(f, 22, 0x10002, 4); }, "a height of 65538"},
      {"2 planes", [](std::string& f) { Put(f, 26, 2, 2); }, "2 planes"},
      {"last row cut short", [](std::string& f) { f.pop_back(); },
       "only 77 of the 78 bytes that its size needs (the missing pixels come out black)"},
      {"header only", [](std::string& f) { f.resize(54); },
       "only 54 of the 78 bytes that its size needs (the missing pixels come out black)"},
      {"shorter than a header", [](std::string& f) { f.resize(53); },
       "only 53 bytes, fewer than the 54 of a BMP header"},
      {"empty", [](std::string& f) { f.clear(); },
       "only 0 bytes, fewer than the 54 of a BMP header"},
      {"a PNG", [](std::string& f) { f.replace(0, 4, "\x89PNG"); },
       "no BMP signature (it starts with 89 50 4E 47, not 42 4D)"},
      {"ImageMagick's 1-bit default",
       [](std::string& f) { Put(f, 10, 146, 4), Put(f, 14, 124, 4), Put(f, 28, 1, 2); },
       "1 bit per pixel, pixels at byte 146 and a 124-byte information header"},
  };
  for (const auto& c : cases) {
    // A mismatch does not stop the loop, and `what` tells which case failed.
    EXPECT_EQ(Describe(Picture(c.change)), c.words) << c.what;
  }
}

}  // namespace
}  // namespace rgb565pack
