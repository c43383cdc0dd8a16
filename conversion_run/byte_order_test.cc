// End-to-end tests of --byte-order (byte_order.h): both orders through
// rgb565pack, rgb565unpack (--check and the previews) and the display reader,
// and the mark beside the pair, written and removed with the pair it describes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rgb565pack_reader.h"
#include "testing/bmp_file_writer.h"
#include "testing/program_run.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::Lines;
using testing::ReadBytes;
using testing::RunProgram;
using testing::RunResult;
using testing::TempDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

constexpr char kMark[] = "byte_order.txt";

std::string Swapped(std::string bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

// A working directory with BMP_FILE/000.bmp to 002.bmp, odd widths included.
class Pictures {
 public:
  Pictures() {
    fs::create_directories(work() / "BMP_FILE");
    fs::create_directories(work() / "BMP_DATA");
    const struct { uint16_t xsize, ysize; } sizes[] = {{16, 16}, {7, 3}, {1, 1}};
    for (unsigned n = 0; n < 3; ++n) {
      EXPECT_TRUE(WriteBmpFile((work() / "BMP_FILE" / ("00" + std::to_string(n) + ".bmp")).string(),
                               sizes[n].xsize, sizes[n].ysize, [n](unsigned x, unsigned y) {
                                 return Bgr{static_cast<uint8_t>(x * 29 + n),
                                            static_cast<uint8_t>(y * 83 ^ x),
                                            static_cast<uint8_t>(200 - 7 * x - y)};
                               }));
    }
  }
  fs::path work() const { return dir_.path() / "work"; }
  fs::path Data(const char* name) const { return work() / "BMP_DATA" / name; }
  RunResult Run(const std::string& program, const std::string& arguments) const {
    return RunProgram(program, work(), arguments, dir_.path());
  }

 private:
  TempDir dir_;
};

struct Pair {
  std::string table, pixels, names, header, c_source;
  bool marked = false;
  std::vector<std::string> previews;
};

Pair Packed(const Pictures& pictures, const std::string& order) {
  const RunResult packed =
      pictures.Run("rgb565pack", "-q --byte-order " + order + " --c-source pictures.c BMP_FILE");
  EXPECT_EQ(packed.status, 0) << packed.err;
  Pair pair{ReadBytes(pictures.Data("TABLE.BIN")),
            ReadBytes(pictures.Data("BMPDATA.BIN")),
            ReadBytes(pictures.Data("names.txt")),
            ReadBytes(pictures.Data("pictures.h")),
            ReadBytes(pictures.Data("pictures.c")),
            fs::exists(pictures.Data(kMark)),
            {}};
  if (pair.marked) {
    EXPECT_EQ(ReadBytes(pictures.Data(kMark)), "high-first\n");
  }
  const RunResult checked = pictures.Run("rgb565unpack", "--check");
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(checked.out.find("high byte first") != std::string::npos, pair.marked) << checked.out;
  const RunResult unpacked = pictures.Run("rgb565unpack", "");
  EXPECT_EQ(unpacked.status, 0) << unpacked.err;
  for (const char* name : {"000.bmp", "001.bmp", "002.bmp"}) {
    pair.previews.push_back(ReadBytes(pictures.work() / "BMP_PREVIEW" / name));
  }
  return pair;
}

// Both orders: the same table, names and previews; the pixels' bytes swapped;
// the mark, pictures.h's constant and the C file's words say which.
TEST(ByteOrderTest, BothOrdersThroughPackUnpackAndTheReader) {
  Pictures pictures;
  const Pair low = Packed(pictures, "low-first");
  const Pair high = Packed(pictures, "high-first");
  const struct {
    const Pair* pair;
    bool marked;
    const char* constant;
    const char* words;
  } cases[] = {
      {&low, false, "#define RGB565PACK_PIXELS_HIGH_BYTE_FIRST 0\n", "low byte first"},
      {&high, true, "#define RGB565PACK_PIXELS_HIGH_BYTE_FIRST 1\n", "high byte first"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.pair->marked, c.marked);
    EXPECT_NE(c.pair->header.find(c.constant), std::string::npos) << c.pair->header;
    EXPECT_NE(c.pair->c_source.find(c.words), std::string::npos);
  }
  EXPECT_EQ(high.table, low.table);
  EXPECT_EQ(high.names, low.names);
  EXPECT_EQ(high.pixels, Swapped(low.pixels));
  EXPECT_NE(high.pixels, low.pixels);
  EXPECT_EQ(high.previews, low.previews);  // the panel shows the same either way

  // The reader: high-first pixels handed out as stored are the low-first
  // pair's, swapped for a high-first panel; and with the stored order given,
  // both pairs give the same pixels in either order.
  const auto source = [](const std::string& bytes) {
    return rgb565pack_source{reinterpret_cast<const uint8_t*>(bytes.data()), nullptr, nullptr,
                             static_cast<uint32_t>(bytes.size())};
  };
  rgb565pack_files low_files, high_files;
  const rgb565pack_source low_table = source(low.table), low_data = source(low.pixels);
  const rgb565pack_source high_table = source(high.table), high_data = source(high.pixels);
  ASSERT_EQ(rgb565pack_open(&low_files, &low_table, &low_data), RGB565PACK_OK);
  ASSERT_EQ(rgb565pack_open(&high_files, &high_table, &high_data), RGB565PACK_OK);
  for (uint32_t i = 0; i < low_files.count; ++i) {
    rgb565pack_picture picture;
    ASSERT_EQ(rgb565pack_picture_at(&high_files, i, &picture), RGB565PACK_OK);
    const rgb565pack_area whole = {0, 0, picture.xsize, picture.ysize};
    std::vector<uint8_t> as_stored(2u * picture.xsize * picture.ysize), for_panel(as_stored.size());
    ASSERT_EQ(rgb565pack_read_rect(&high_files, &picture, &whole, RGB565PACK_LOW_BYTE_FIRST,
                                   as_stored.data()),
              RGB565PACK_OK);
    ASSERT_EQ(rgb565pack_read_rect(&low_files, &picture, &whole, RGB565PACK_HIGH_BYTE_FIRST,
                                   for_panel.data()),
              RGB565PACK_OK);
    EXPECT_EQ(as_stored, for_panel) << "picture " << i;
    // Told the stored order, the reader gives either order from either pair.
    for (const rgb565pack_byte_order order :
         {RGB565PACK_LOW_BYTE_FIRST, RGB565PACK_HIGH_BYTE_FIRST}) {
      std::vector<uint8_t> from_high(as_stored.size()), from_low(as_stored.size());
      ASSERT_EQ(rgb565pack_read_rect_stored(&high_files, &picture, &whole,
                                            RGB565PACK_HIGH_BYTE_FIRST, order, from_high.data()),
                RGB565PACK_OK);
      ASSERT_EQ(rgb565pack_read_rect_stored(&low_files, &picture, &whole, RGB565PACK_LOW_BYTE_FIRST,
                                            order, from_low.data()),
                RGB565PACK_OK);
      EXPECT_EQ(from_high, from_low) << "picture " << i << ", order " << order;
    }
  }
}

// Every run that writes the pair writes or removes the mark with it: picture
// mode in either order, and the numbered series (always low first).
TEST(ByteOrderTest, TheMarkNeverOutlivesItsPair) {
  const struct {
    const char* arguments;
    int status;
    bool marked;
  } runs[] = {
      {"-q --byte-order high-first BMP_FILE", 0, true},
      {"-q --byte-order high-first BMP_FILE", 0, true},  // the mark kept
      {"-q BMP_FILE", 0, false},
      {"-q --byte-order=high-first BMP_FILE", 0, true},
      {"", 1, false},  // the numbered series
      {"--byte-order middle BMP_FILE", 2, false},
  };
  Pictures pictures;
  for (const auto& run : runs) {
    const RunResult result = pictures.Run("rgb565pack", run.arguments);
    EXPECT_EQ(result.status, run.status) << run.arguments << ": " << result.err;
    EXPECT_EQ(fs::exists(pictures.Data(kMark)), run.marked) << run.arguments;
    const RunResult checked = pictures.Run("rgb565unpack", "--check");
    EXPECT_EQ(checked.status, 0) << run.arguments << ": " << checked.err;
  }
}

// A mark that is not rgb565pack's leaves the order unknown: --check says so.
TEST(ByteOrderTest, AMarkThatIsNotOneIsRefused) {
  Pictures pictures;
  ASSERT_EQ(pictures.Run("rgb565pack", "-q BMP_FILE").status, 0);
  for (const char* text : {"", "high-first", "low-first\n", "high-first\nmore\n"}) {
    WriteBytes(pictures.Data(kMark), text);
    const RunResult checked = pictures.Run("rgb565unpack", "--check");
    EXPECT_EQ(checked.status, 1) << '"' << text << '"';
    EXPECT_NE(checked.err.find("byte order mark"), std::string::npos) << checked.err;
  }
}

}  // namespace
}  // namespace rgb565pack
