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

  // Each preview from the picture's own bytes of BMPDATA.BIN, in two bands.
  const std::string pixel_data = ReadBytes(dir / "page/BMPDATA.BIN");
  const auto* pixel_bytes = reinterpret_cast<const uint8_t*>(pixel_data.data());
  for (unsigned n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    uint64_t offset = 0, length = 0;
    ASSERT_TRUE(session.PixelSpan(n, &offset, &length).ok());
    ASSERT_EQ(length, 2u * sizes[n].width * sizes[n].height);
    std::vector<uint8_t> preview(4 * sizes[n].width * sizes[n].height);
    const unsigned first_band = sizes[n].height / 2;
    ASSERT_TRUE(
        session.Preview(n, pixel_bytes + offset, 0, first_band, false, preview.data()).ok());
    const auto second = PageSession::PreviewRows(sizes[n].width, sizes[n].height, first_band,
                                                 sizes[n].height - first_band);
    ASSERT_TRUE(session
                    .Preview(n, pixel_bytes + offset + 2 * sizes[n].width * second.first,
                             first_band, sizes[n].height - first_band, false,
                             preview.data() + 4 * sizes[n].width * first_band)
                    .ok());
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

// With a sink, BMPDATA.BIN's bytes go to it and not to the file, and they
// are the bytes that the file gets without one, when pictures come in slices
// of rows too; the other three files are the same.
TEST(PageSessionTest, ASinkTakesThePixelDataInsteadOfTheFile) {
  TempDir dir;
  fs::create_directories(dir / "file");
  fs::create_directories(dir / "sink");
  const std::vector<std::string> names = {"a.png", "b.png"};
  const auto first = Opaque(7, 5, 1), second = Opaque(400, 400, 2);
  PageSession to_file(RealFileSystem(), dir / "file");
  ASSERT_TRUE(to_file.Begin(names, {}).ok());
  ASSERT_TRUE(to_file.AddPicture(7, 5, first.data()).ok());
  ASSERT_TRUE(to_file.AddPicture(400, 400, second.data()).ok());
  ASSERT_TRUE(to_file.Finish().ok());

  std::vector<uint8_t> taken;
  size_t calls = 0;
  PageSession to_sink(RealFileSystem(), dir / "sink", [&](const uint8_t* bytes, size_t count) {
    taken.insert(taken.end(), bytes, bytes + count);
    ++calls;
    return Status::Ok();
  });
  ASSERT_TRUE(to_sink.Begin(names, {}).ok());
  ASSERT_TRUE(to_sink.BeginPicture(7, 5).ok());
  ASSERT_TRUE(to_sink.AddRows(first.data(), 2).ok());
  ASSERT_TRUE(to_sink.AddRows(&first[4 * 7 * 2], 3).ok());
  ASSERT_TRUE(to_sink.BeginPicture(400, 400).ok());
  for (unsigned y = 0; y < 400; y += 100) {
    ASSERT_TRUE(to_sink.AddRows(&second[4 * 400 * y], 100).ok());
  }
  ASSERT_TRUE(to_sink.Finish().ok());

  EXPECT_EQ(std::string(taken.begin(), taken.end()), ReadBytes(dir / "file/BMPDATA.BIN"));
  EXPECT_GT(calls, 1u);  // as they are written, not at the end
  EXPECT_EQ(fs::file_size(dir / "sink/BMPDATA.BIN"), 0u);
  for (const char* name : {"TABLE.BIN", "names.txt", "pictures.h"}) {
    EXPECT_EQ(ReadBytes(dir / (std::string("sink/") + name)),
              ReadBytes(dir / (std::string("file/") + name)))
        << name;
  }
  // The previews read the sink's bytes.
  uint64_t offset = 0, length = 0;
  ASSERT_TRUE(to_sink.PixelSpan(1, &offset, &length).ok());
  EXPECT_EQ(offset, 2u * 7 * 5);
  const PageSession::Size size = PageSession::PreviewSize(400, 400);  // at 1:2
  std::vector<uint8_t> from_sink(4 * 200 * 200), from_file(4 * 200 * 200);
  ASSERT_EQ(size.height, 200u);
  ASSERT_TRUE(to_sink.Preview(1, &taken[offset], 0, 200, false, from_sink.data()).ok());
  const auto file_bytes = ReadBytes(dir / "file/BMPDATA.BIN");
  ASSERT_TRUE(to_file
                  .Preview(1, reinterpret_cast<const uint8_t*>(file_bytes.data()) + offset, 0, 200,
                           false, from_file.data())
                  .ok());
  EXPECT_EQ(from_sink, from_file);
}

// The byte order and the C source, as rgb565pack's --byte-order and
// --c-source: the pixels swapped, the C file to its sink, the previews alike.
TEST(PageSessionTest, TheFormGivesTheOrderAndTheCSource) {
  TempDir dir;
  fs::create_directories(dir / "low");
  fs::create_directories(dir / "high");
  const std::vector<std::string> names = {"a.png"};
  const auto pixels = Opaque(9, 4, 3);
  PageSession low(RealFileSystem(), dir / "low");
  ASSERT_TRUE(low.Begin(names, {}).ok());
  ASSERT_TRUE(low.AddPicture(9, 4, pixels.data()).ok());
  ASSERT_TRUE(low.Finish().ok());
  std::string c_source;
  PageSession high(RealFileSystem(), dir / "high");
  high.SetForm(ByteOrder::kHighFirst, [&](const uint8_t* bytes, size_t count) {
    c_source.append(reinterpret_cast<const char*>(bytes), count);
    return Status::Ok();
  });
  ASSERT_TRUE(high.Begin(names, {}).ok());
  ASSERT_TRUE(high.AddPicture(9, 4, pixels.data()).ok());
  ASSERT_TRUE(high.Finish().ok());

  std::string swapped = ReadBytes(dir / "low/BMPDATA.BIN");
  for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  const std::string high_pixels = ReadBytes(dir / "high/BMPDATA.BIN");
  EXPECT_EQ(high_pixels, swapped);
  EXPECT_EQ(ReadBytes(dir / "high/byte_order.txt"), "high-first\n");
  EXPECT_NE(c_source.find("rgb565pack_bmpdata_bin_size = 72UL;"), std::string::npos) << c_source;
  EXPECT_EQ(fs::file_size(dir / "high/pictures.c"), 0u);  // its bytes went to the sink
  std::vector<uint8_t> from_low(4 * 9 * 4), from_high(from_low.size());
  const auto low_pixels = ReadBytes(dir / "low/BMPDATA.BIN");
  ASSERT_TRUE(low.Preview(0, reinterpret_cast<const uint8_t*>(low_pixels.data()), 0, 4, false,
                          from_low.data())
                  .ok());
  ASSERT_TRUE(high.Preview(0, reinterpret_cast<const uint8_t*>(high_pixels.data()), 0, 4, false,
                           from_high.data())
                  .ok());
  EXPECT_EQ(from_high, from_low);
}

// A sink that fails fails the packing, and the old files stay.
TEST(PageSessionTest, ASinkThatFailsFailsThePacking) {
  TempDir dir;
  PageSession session(RealFileSystem(), dir.path().string(), [](const uint8_t*, size_t) {
    return Status::IoError("the browser refused memory for BMPDATA.BIN");
  });
  ASSERT_TRUE(session.Begin({"big.png"}, {}).ok());
  const auto rgba = Opaque(512, 512, 3);
  Status packed = session.AddPicture(512, 512, rgba.data());
  if (packed.ok()) packed = session.Finish();
  EXPECT_EQ(packed.message(), "the browser refused memory for BMPDATA.BIN");
  EXPECT_FALSE(fs::exists(dir / "TABLE.BIN"));
}

// Where the background is a transparent key, the preview shows the pixels
// that are exactly the key as transparent, as the device skipping them does:
// soft edges blended toward the key stay, as the halo they make there.
TEST(PageSessionTest, PreviewShowsTheKeyAsTransparent) {
  TempDir dir;
  const uint8_t rgba[] = {10,  200, 30,  255,   // opaque: its own colour
                          10,  200, 30,  0,     // transparent: the key
                          10,  200, 30,  100,   // soft: blended toward the key
                          255, 0,   255, 255};  // opaque, of the key's colour
  PrepOptions magenta;
  magenta.background = {255, 0, 255};
  for (const unsigned threshold : {0u, kDefaultHardEdgeThreshold}) {
    SCOPED_TRACE(threshold);
    PrepOptions options = magenta;
    options.hard_edge_threshold = threshold;
    PageSession session(RealFileSystem(), dir.path().string());
    ASSERT_TRUE(session.Begin({"soft.png"}, options).ok());
    ASSERT_TRUE(session.AddPicture(4, 1, rgba).ok());
    ASSERT_TRUE(session.Finish().ok());
    const auto pixels = ReadBytes(dir / "BMPDATA.BIN");
    uint8_t keyed[16], plain[16];
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
    ASSERT_TRUE(session.Preview(0, bytes, 0, 1, true, keyed).ok());
    ASSERT_TRUE(session.Preview(0, bytes, 0, 1, false, plain).ok());
    const uint8_t alphas[] = {keyed[3], keyed[7], keyed[11], keyed[15]};
    if (threshold == 0) {
      EXPECT_EQ((std::vector<uint8_t>(alphas, alphas + 4)), (std::vector<uint8_t>{255, 0, 255, 0}));
      EXPECT_TRUE(keyed[8] > 10 && keyed[10] > 30) << "blended toward magenta";
    } else {
      // Hard edges: the soft pixel is the key too; no halo.
      EXPECT_EQ((std::vector<uint8_t>(alphas, alphas + 4)), (std::vector<uint8_t>{255, 0, 0, 0}));
    }
    for (int i = 0; i < 16; ++i) {
      if (i % 4 != 3) {
        EXPECT_EQ(keyed[i], plain[i]) << i;  // the colours are the same
      }
    }
    EXPECT_EQ(plain[3] & plain[7] & plain[11] & plain[15], 255);
  }
}

// A picture larger than the 320 x 320 that previews are shown in is previewed
// at 1:n, each pixel the average of the n x n that it stands for, the key's
// see-through pixels too: a halo still shows, fainter, where a browser would
// show it scaled down.
TEST(PageSessionTest, PreviewsALargePictureAtOneToN) {
  TempDir dir;
  // 700 x 4: 1:3, so 234 x 2; the last column of the preview stands for one
  // column of the picture, the last row for one row.
  const unsigned width = 700, height = 4;
  std::vector<uint8_t> rgba(4 * width * height);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      uint8_t* p = &rgba[4 * (y * width + x)];
      const bool see_through = x < 3 && y == 0;  // one of the nine in the first block
      p[0] = static_cast<uint8_t>(x / 3 * 8), p[1] = 120, p[2] = 16, p[3] = see_through ? 0 : 255;
    }
  }
  PrepOptions options;
  options.background = {255, 0, 255};
  PageSession session(RealFileSystem(), dir.path().string());
  ASSERT_TRUE(session.Begin({"wide.png"}, options).ok());
  ASSERT_TRUE(session.AddPicture(width, height, rgba.data()).ok());
  ASSERT_TRUE(session.Finish().ok());
  const PageSession::Size size = PageSession::PreviewSize(width, height);
  ASSERT_EQ(size.width, 234u);
  ASSERT_EQ(size.height, 2u);
  EXPECT_EQ(PageSession::PreviewSize(320, 5).width, 320u);  // fits: its own size
  const auto pixels = ReadBytes(dir / "BMPDATA.BIN");
  std::vector<uint8_t> preview(4 * 234 * 2);
  ASSERT_TRUE(
      session
          .Preview(0, reinterpret_cast<const uint8_t*>(pixels.data()), 0, 2, true, preview.data())
          .ok());
  // The first block: 6 of 9 opaque, of one colour (RGB565 widened: 0, 121, 16).
  EXPECT_EQ(std::vector<uint8_t>(preview.begin(), preview.begin() + 4),
            (std::vector<uint8_t>{0, 121, 16, 170}));
  // Further on, opaque blocks of one colour each: that colour.
  const uint8_t* block = &preview[4 * 100];
  EXPECT_EQ(block[0], 33);  // red 800 & 255 = 32: 4 of 31 in RGB565, widened to 33
  EXPECT_EQ(block[3], 255);
  // The second row of the preview stands for the picture's fourth row alone.
  EXPECT_EQ(preview[4 * 234 + 3], 255);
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
  session.Abandon();
  EXPECT_EQ(testing::SortedNames(dir.path()), std::vector<std::string>{".rgb565pack.lock"});
}

// `before`, the number and `after`, appended (g++ 12 warns, wrongly, of
// overlapping copies in "text" + std::to_string(number) + ...).
std::string Named(const std::string& before, uint64_t number, const std::string& after) {
  std::string text = before;
  return (text += std::to_string(number)) += after;
}

// The limits, checked from the pictures' sizes before anything is decoded:
// every picture past them is named, and the first one with which the total
// passes 1 GiB.
TEST(PageSessionTest, ChecksTheSizesBeforeDecoding) {
  TempDir dir;
  using Size = PageSession::Size;
  const struct {
    const char* what;
    std::vector<Size> sizes;
    std::string problems;  // empty: they fit
  } cases[] = {
      {"the largest that fit", {{65535, 4096}, {16384, 16384}, {1, 1}}, ""},
      {"a side past 65535, and more pixels than a canvas holds",
       {{65536, 1}, {16385, 16384}, {30000, 30000}},
       "p0.png is 65536 x 1 pixels: a picture can be at most 65535 on a side\n"
       "p1.png is too large: 16385 × 16384 pixels; the page reads at most 268,435,456 pixels a "
       "picture (16384 × 16384), what the browser's canvas holds: rgb565pack packs it\n"
       "p2.png is too large: 30000 × 30000 pixels; the page reads at most 268,435,456 pixels a "
       "picture (16384 × 16384), what the browser's canvas holds: rgb565pack packs it"},
      {"sides of 65535 fit, of 65536 do not, either way",
       {{65535, 1}, {1, 65535}, {65536, 1}, {1, 65536}},
       "p2.png is 65536 x 1 pixels: a picture can be at most 65535 on a side\n"
       "p3.png is 1 x 65536 pixels: a picture can be at most 65535 on a side"},
      {"exactly 1 GiB in all", {{16384, 16384}, {16384, 16384}, {0, 0}}, ""},
      {"past 1 GiB in all: said once, at the picture that passes it",
       {{8000, 8000},
        {8000, 8000},
        {8000, 8000},
        {8000, 8000},
        {8000, 8000},
        {8000, 8000},
        {8000, 8000},
        {8000, 8000},
        {8000, 8000}},
       "with p8.png, the pixels would take 1.2 GB (1,152,000,000 bytes), more than the page "
       "holds (1 GiB, 1,073,741,824 bytes): pack fewer pictures at a time, or use rgb565pack"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (size_t i = 0; i < c.sizes.size(); ++i) names.push_back(Named("p", i, ".png"));
    PageSession session(RealFileSystem(), dir.path().string());
    ASSERT_TRUE(session.Begin(names, {}).ok());
    const Status checked = session.CheckSizes(c.sizes);
    EXPECT_EQ(checked.message(), c.problems) << c.what;
    EXPECT_EQ(checked.IsTooLarge(), !c.problems.empty()) << c.what;
    for (const Size size : c.sizes) {
      // The side's limit is worded as rgb565pack words it; the canvas's, the page's way.
      const std::string said = Named(" ", size.width, Named(" × ", size.height, " pixels"));
      const std::string side = Named(" ", size.width, Named(" x ", size.height, " pixels"));
      EXPECT_EQ(
          PageSession::Readable(size.width, size.height),
          c.problems.find(said) == std::string::npos && c.problems.find(side) == std::string::npos)
          << said;
    }
    session.Abandon();
  }
}

}  // namespace
}  // namespace rgb565pack
