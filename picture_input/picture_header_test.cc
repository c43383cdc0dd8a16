// The header check on headers made byte by byte: each format's size as shown,
// EXIF orientations, a frame past long metadata, a GIF's first frame past its
// screen, and the failures (empty, not a picture, cut short, corrupt).
#include "picture_input/picture_header.h"

#include <gtest/gtest.h>

#include <string>

#include "picture_input/other_formats.h"

namespace rgb565pack {
namespace {

// Braces build the string from a list of two characters, high byte first. Each cast keeps only the
// low 8 bits, so a value above 65535 silently loses its upper part. PNG, JPEG and "MM" TIFF fields
// use this order; GIF, RIFF, BMP and "II" TIFF use the little-endian pair below.
std::string Big16(unsigned v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string Big32(uint32_t v) { return Big16(v >> 16) + Big16(v & 0xFFFF); }
std::string Little16(unsigned v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Little32(uint32_t v) { return Little16(v & 0xFFFF) + Little16(v >> 16); }

// The length counts the data alone, not the type or the four bytes after it. Those four are always
// "CRC!", not a computed checksum, so the cases that expect Ok hold only while the reader does not
// verify CRCs.
std::string PngChunk(const std::string& type, const std::string& data) {
  return Big32(static_cast<uint32_t>(data.size())) + type + data + "CRC!";
}
// IHDR ends at byte 33: 8 of signature, 4 of length, 4 of type, 13 of data and 4 of CRC. Tests
// below rely on that 33, and on the interlace byte, the last of the data, lying at offset 28.
// `before_pixels` takes whole chunks, such as an eXIf, which must precede IDAT to count.
std::string Png(uint32_t width, uint32_t height, const std::string& before_pixels = "") {
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         PngChunk("IHDR", Big32(width) + Big32(height) + std::string("\x08\x02\0\0\0", 5)) +
         before_pixels + PngChunk("IDAT", "pixels");
}
// An EXIF block (TIFF, big- or little-endian) with one entry, the orientation.
std::string Tiff(unsigned orientation, bool big) {
  // One pair of writers for both byte orders, so that the entry's layout is written once and only
  // the mark "MM" or "II" differs.
  const auto u16 = [big](unsigned v) { return big ? Big16(v) : Little16(v); };
  const auto u32 = [big](uint32_t v) { return big ? Big32(v) : Little32(v); };
  // After the mark come 42, the directory's offset (8, just past this header), one entry, its tag
  // 0x112, type 3 (16-bit) and count 1. The value fills a 4-byte field from the left in either
  // byte order, hence a 16-bit orientation followed by 16 zero bits; a big-endian 32-bit write
  // would put it in the wrong half. The last zero says that no directory follows.
  return (big ? "MM" : "II") + u16(42) + u32(8) + u16(1) + u16(0x112) + u16(3) + u32(1) +
         u16(orientation) + u16(0) + u32(0);
}
// The length counts its own two bytes but not the marker's two: 14 bytes of data give 16. Data
// must stay within 65533 bytes or the 16-bit length wraps, which is why long metadata is made of
// several segments.
std::string JpegSegment(unsigned marker, const std::string& data) {
  return std::string{'\xff', static_cast<char>(marker)} + Big16(2 + data.size()) + data;
}
// The frame header stores height before width, the reverse of the parameters. `before_frame` must
// be whole segments, since a reader steps from one length to the next to find the frame.
// `frame_marker` changes only the kind of frame (0xC0 baseline, 0xC2 progressive).
std::string Jpeg(unsigned width, unsigned height, const std::string& before_frame = "",
                 unsigned frame_marker = 0xC0) {
  return std::string("\xff\xd8", 2) +
         JpegSegment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14)) + before_frame +
         JpegSegment(frame_marker, std::string("\x08", 1) + Big16(height) + Big16(width) +
                                       std::string("\x01\x01\x11\x00", 4)) +
         JpegSegment(0xDA, std::string("\x01\x01\x00\x00\x3f\x00", 6));
}
std::string Exif(unsigned orientation, bool big) {
  return JpegSegment(0xE1, std::string("Exif\0\0", 6) + Tiff(orientation, big));
}
// The flags 0x80 announce a global colour table of two entries, 6 bytes that must be there for the
// next block to be found. The string ends with the first frame's flags byte, right after its
// sides, so a test can make the frame interlaced by changing the last character.
std::string Gif(const char* version, unsigned screen_width, unsigned screen_height, unsigned left,
                unsigned top, unsigned width, unsigned height) {
  return version + Little16(screen_width) + Little16(screen_height) + std::string("\x80\0\0", 3) +
         std::string(6, '\0') +                        // a colour table of 2
         std::string("\x21\xf9\x04\x01\0\0\0\0", 8) +  // graphic control
         "\x2c" + Little16(left) + Little16(top) + Little16(width) + Little16(height) + '\0';
}
// The RIFF size covers "WEBP" (4), the chunk's header (8) and its data, but not the first 8 bytes.
// No padding follows odd data, so this suits a file of one chunk only; the data starts at byte 20.
std::string Riff(const std::string& chunk, const std::string& data) {
  return "RIFF" + Little32(static_cast<uint32_t>(4 + 8 + data.size())) + "WEBP" + chunk +
         Little32(static_cast<uint32_t>(data.size())) + data;
}
// `info_size` decides how the sides are stored, so the two must agree: 12 goes with 16-bit sides,
// 40 with 32-bit ones. The info header starts at byte 14, after "BM" and 12 zero bytes.
std::string Bmp(uint32_t info_size, const std::string& sides) {
  return "BM" + std::string(12, '\0') + Little32(info_size) + sides + std::string(28, '\0');
}

struct Read {
  Status status;
  PictureHeader header;
  size_t more = 0;
};
// `file_length` is apart from the bytes so that a test can hand over only the start of a longer
// file. The name passed is "x", which is how the expected messages begin.
Read ReadHeader(const std::string& bytes, uint64_t file_length) {
  Read read;
  read.status = ReadPictureHeader("x", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                  file_length, &read.header, &read.more);
  return read;
}

TEST(PictureHeaderTest, ReadsSizesAsShown) {
  // A VP8 key frame: the clear low bit of the first byte marks it as one, and only key frames
  // carry the start code 9D 01 2A and the 16-bit sides after it.
  const std::string vp8 = std::string("\x10\x02\x00\x9d\x01\x2a", 6) + Little16(640) +
                          Little16(480) + std::string(2, '\0');
  // Some sides are stored less one: VP8L packs them in 14 bits each, so 99 and 49 mean 100 x 50;
  // VP8X uses 24 bits each, so 0x13F and 0xEF mean 320 x 240. In the GIF that outgrows its 10 x 8
  // screen, the frame's offset adds to its side: 4 + 10 = 14 and 3 + 10 = 13.
  const struct {
    std::string bytes;
    PictureFormat format;
    uint32_t width, height;
    unsigned orientation;
  } cases[] = {
      // Only the size is read: refusing a claim like this one is the caller's.
      {Png(30000, 30000), PictureFormat::kPng, 30000, 30000, 1},
      {Png(300, 200, PngChunk("eXIf", Tiff(6, true))), PictureFormat::kPng, 200, 300, 6},
      {Png(300, 200, PngChunk("eXIf", Tiff(3, false))), PictureFormat::kPng, 300, 200, 3},
      {Jpeg(300, 200), PictureFormat::kJpeg, 300, 200, 1},
      {Jpeg(300, 200, "", 0xC2), PictureFormat::kJpeg, 300, 200, 1},  // progressive
      {Jpeg(300, 200, Exif(8, true)), PictureFormat::kJpeg, 200, 300, 8},
      {Jpeg(300, 200, Exif(5, false)), PictureFormat::kJpeg, 200, 300, 5},
      {Jpeg(300, 200, Exif(2, false)), PictureFormat::kJpeg, 300, 200, 2},
      {Jpeg(300, 200, Exif(9, false)), PictureFormat::kJpeg, 300, 200, 1},  // no such one
      // A later EXIF block wins, as in Chromium.
      {Jpeg(300, 200, Exif(6, true) + Exif(4, true)), PictureFormat::kJpeg, 300, 200, 4},
      {Gif("GIF89a", 10, 8, 2, 1, 4, 4), PictureFormat::kGif, 10, 8, 1},
      // The screen grows to take in the first frame at its offset.
      {Gif("GIF89a", 10, 8, 4, 3, 10, 10), PictureFormat::kGif, 14, 13, 1},
      {Gif("GIF87a", 2, 2, 0, 0, 5, 6), PictureFormat::kGif, 5, 6, 1},
      {Riff("VP8 ", vp8), PictureFormat::kWebp, 640, 480, 1},
      {Riff("VP8L", std::string(1, '\x2f') + Little32(99 | 49 << 14)), PictureFormat::kWebp, 100,
       50, 1},
      {Riff("VP8X", std::string(4, '\0') + std::string("\x3f\x01\0\xef\0\0", 6)),
       PictureFormat::kWebp, 320, 240, 1},
      {Bmp(40, Little32(320) + Little32(240)), PictureFormat::kBmp, 320, 240, 1},
      {Bmp(40, Little32(320) + Little32(static_cast<uint32_t>(-240))), PictureFormat::kBmp, 320,
       240, 1},  // stored top-down
      {Bmp(12, Little16(64) + Little16(48)), PictureFormat::kBmp, 64, 48, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const Read read = ReadHeader(c.bytes, c.bytes.size());
    // A fatal check, as the header's fields mean nothing after a failure; it ends the whole test,
    // so later cases do not run.
    ASSERT_TRUE(read.status.ok()) << read.status.message();
    EXPECT_EQ(read.more, 0u);
    EXPECT_EQ(read.header.format, c.format);
    EXPECT_EQ(read.header.width, c.width);
    EXPECT_EQ(read.header.height, c.height);
    EXPECT_EQ(read.header.orientation, c.orientation);
  }
}

// How the pixels are stored, where it decides whether a decoder holds the
// whole picture: interlacing, a progressive JPEG and its coefficients (each
// component's blocks, rounded up to its sampling, 128 bytes a block), a
// lossless, alpha or animated WebP.
TEST(PictureHeaderTest, ReadsHowThePixelsAreStored) {
  // A frame header of three components, the first sampled 2 x 2 (4:2:0).
  const auto frame = [](unsigned width, unsigned height) {
    // Each component takes three bytes: its id, its sampling (horizontal in the high four bits,
    // vertical in the low four) and its quantisation table.
    return std::string("\x08", 1) + Big16(height) + Big16(width) +
           std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  };
  // The scan's component ids are left zero and do not match the frame's 1, 2 and 3, so the
  // expected results rest on the count alone. One component of three makes even a sequential frame
  // count as `progressive`.
  const auto jpeg = [&](unsigned marker, unsigned scan_components) {
    return std::string("\xff\xd8", 2) + JpegSegment(marker, frame(100, 50)) +
           JpegSegment(0xDA, std::string(1, static_cast<char>(scan_components)) +
                                 std::string(2 * scan_components + 3, '\0'));
  };
  // 100 x 50 at 4:2:0: 14 x 8 blocks of Y (13 x 7 rounded up to 2 x 2), 7 x 4
  // of each of Cb and Cr.
  constexpr uint64_t kCoefficients = (14 * 8 + 2 * 7 * 4) * 128;
  std::string interlaced_png = Png(40, 30);
  // Offset 28 is IHDR's last byte, the interlace method; 1 is Adam7.
  interlaced_png[28] = 1;
  std::string interlaced_gif = Gif("GIF89a", 10, 8, 0, 0, 10, 8);
  interlaced_gif.back() = '\x40';
  const std::string vp8 = std::string("\x10\x02\x00\x9d\x01\x2a", 6) + Little16(64) + Little16(48) +
                          std::string(2, '\0');
  // The RIFF size adds 18 for the VP8X chunk itself (8 of header, 10 of data). The canvas is 64 x
  // 48, stored less one as 0x3F and 0x2F. In `flags`, 0x10 means alpha and 0x02 animation.
  const auto extended = [](unsigned flags, const std::string& chunks) {
    const std::string data = std::string(1, static_cast<char>(flags)) + std::string(3, '\0') +
                             std::string("\x3f\0\0\x2f\0\0", 6);
    return "RIFF" + Little32(static_cast<uint32_t>(4 + 18 + chunks.size())) + "WEBPVP8X" +
           Little32(10) + data + chunks;
  };
  // RIFF chunks start at even offsets, so odd data such as "profile" (7 bytes) gets a zero byte
  // that the size leaves out. Without it, a reader walking on to the VP8 chunk would land one byte
  // off.
  const auto chunk = [](const std::string& type, const std::string& data) {
    return type + Little32(static_cast<uint32_t>(data.size())) + data +
           (data.size() % 2 ? std::string(1, '\0') : "");
  };
  // Bit 28 is VP8L's alpha bit, set here. A file of this chunk alone is expected to report alpha,
  // yet the same chunk inside an extended file with flags 0 is not: there the VP8X flags decide.
  const std::string lossless = std::string(1, '\x2f') + Little32(63 | 47 << 14 | 1 << 28);
  const struct {
    const char* what;
    std::string bytes;
    bool interlaced, progressive;
    uint64_t coefficient_bytes;
    bool lossless, alpha, animated;
  } cases[] = {
      {"a PNG", Png(40, 30), false, false, 0, false, false, false},
      {"an interlaced PNG", interlaced_png, true, false, 0, false, false, false},
      {"a baseline JPEG", jpeg(0xC0, 3), false, false, 0, false, false, false},
      {"a progressive JPEG", jpeg(0xC2, 1), false, true, kCoefficients, false, false, false},
      {"a progressive arithmetic JPEG", jpeg(0xCA, 1), false, true, kCoefficients, false, false,
       false},
      {"a sequential JPEG of a scan a component", jpeg(0xC1, 1), false, true, kCoefficients, false,
       false, false},
      {"an interlaced GIF", interlaced_gif, true, false, 0, false, false, false},
      {"a lossy WebP", Riff("VP8 ", vp8), false, false, 0, false, false, false},
      {"a lossless WebP with alpha", Riff("VP8L", lossless), false, false, 0, true, true, false},
      {"an extended lossy WebP with alpha",
       extended(0x10, chunk("ICCP", "profile") + chunk("ALPH", "a") + chunk("VP8 ", vp8)), false,
       false, 0, false, true, false},
      {"an extended lossless WebP", extended(0, chunk("EXIF", "ex") + chunk("VP8L", lossless)),
       false, false, 0, true, false, false},
      {"an animated WebP", extended(0x02, chunk("ANIM", "123456") + chunk("ANMF", "frame")), false,
       false, 0, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Read read = ReadHeader(c.bytes, c.bytes.size());
    ASSERT_TRUE(read.status.ok()) << read.status.message();
    EXPECT_EQ(read.more, 0u);
    EXPECT_EQ(read.header.interlaced, c.interlaced);
    EXPECT_EQ(read.header.progressive, c.progressive);
    EXPECT_EQ(read.header.coefficient_bytes, c.coefficient_bytes);
    EXPECT_EQ(read.header.lossless, c.lossless);
    EXPECT_EQ(read.header.alpha, c.alpha);
    EXPECT_EQ(read.header.animated, c.animated);
  }
}

// A frame past the bytes given asks for more, as often as it takes; a frame
// past the end of the file is a file cut short.
TEST(PictureHeaderTest, AsksForMoreBytes) {
  const std::string metadata = JpegSegment(0xE2, std::string(60000, 'm'));
  const std::string jpeg = Jpeg(64, 32, metadata + metadata + Exif(6, true)) + "scan data";
  size_t given = 100, calls = 0;
  Read read;
  // `calls` grows only when more bytes are asked for, so the answer that ends the loop is not
  // counted. A reader that never settles stops at 10 and fails the check after the loop.
  do {
    read = ReadHeader(jpeg.substr(0, given), jpeg.size());
    ASSERT_TRUE(read.status.ok()) << read.status.message();
    if (read.more != 0) {
      // Each request must grow, or the loop would make no progress, and must stay within the file,
      // since bytes past its end can never be supplied.
      EXPECT_GT(read.more, given);
      EXPECT_LE(read.more, jpeg.size());
      given = read.more;
    }
  } while (read.more != 0 && ++calls < 10);
  EXPECT_LT(calls, 10u);
  EXPECT_EQ(read.header.width, 32u);
  EXPECT_EQ(read.header.orientation, 6u);
  // The file is said to be 1000 bytes long, so 8 bytes of it are a start to extend, not a file cut
  // short. Likewise no bytes at all ask for 64 here, while a length of 0 is the "empty" failure
  // tested below.
  EXPECT_EQ(ReadHeader(Png(1, 1).substr(0, 8), 1000).more, 33u);
  EXPECT_EQ(ReadHeader(std::string("\x89P", 2), 1000).more, 64u);      // a signature begun
  EXPECT_EQ(ReadHeader("<?xml version=\"1.0\"?>", 5000).more, 5000u);  // an SVG, maybe
  EXPECT_EQ(ReadHeader("", 1000).more, 64u);
}

TEST(PictureHeaderTest, NamesWhatIsWrong) {
  // The segment with 500 bytes of data ends at byte 524 (2 + 18 + 504). Cut at 300, the file is
  // reported as needing 526, enough for the next two-byte marker.
  const std::string jpeg = Jpeg(64, 32, JpegSegment(0xE2, std::string(500, 'm')));
  const struct {
    std::string bytes;
    uint64_t file_length;
    std::string message;
  } cases[] = {
      {"", 0, "x is empty"},
      {"hello", 5, "x is not a picture: it starts with 68 65 6C 6C 6F (\"hello\")"},
      {"\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9,
       "x is not a picture: it starts with 01 02 03 04 05 06 07 08 (\"........\")"},
      {Png(10, 10).substr(0, 12), 12, "x is cut short: its PNG header ends at byte 12 of 33"},
      {std::string("\x89", 1), 1, "x is cut short: its PNG header ends at byte 1 of 33"},
      {"RIFF", 4, "x is cut short: its WebP header ends at byte 4 of 20"},
      {jpeg.substr(0, 300), 300, "x is cut short: its JPEG header ends at byte 300 of 526"},
      {Gif("GIF89a", 2, 2, 0, 0, 1, 1).substr(0, 20), 20,
       "x is cut short: its GIF header ends at byte 20 of 22"},
      {Png(0, 10), Png(0, 10).size(), "x is not a valid PNG: its header gives a size of 0 x 10"},
      {std::string("\xff\xd8\xff\xda\0\x02", 6), 6,
       "x is not a valid JPEG: its scan comes before its frame header"},
      {std::string("\xff\xd8\xff\xd9", 4), 4, "x is not a valid JPEG: it has no scan"},
      {Jpeg(0, 10), Jpeg(0, 10).size(),
       "x is not a valid JPEG: its frame header gives a size of 0 x 10"},
      {std::string("GIF89a\2\0\2\0\0\0\0\x3b", 14), 14, "x is not a valid GIF: it has no frame"},
      {Riff("VP8 ", std::string(10, '\0')), 30,
       "x is not a valid WebP: its VP8 frame has no start code"},
      {Riff("ABCD", std::string(10, '\0')), 30,
       "x is not a valid WebP: its first chunk is not VP8, VP8L or VP8X"},
      {Bmp(40, Little32(0) + Little32(4)), 58,
       "x is not a valid BMP: its header gives a size of 0 x 4"},
      // A format that rgb565pack does not read is named, with the way to convert it.
      {"<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>", 60,
       std::string("x is an SVG drawing, which rgb565pack does not read; convert it to PNG "
                   "first, for example with ImageMagick: ") +
           kConvertToPngCommand},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    PictureHeader header;
    // Both this 7 and the 1 in `more` are values the reader would not leave by chance: a failure
    // must reset `more` to 0, so that no caller goes on asking for bytes, but must not write to
    // the header.
    header.width = 7;
    size_t more = 1;
    const Status status = ReadPictureHeader("x", reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                            c.bytes.size(), c.file_length, &header, &more);
    EXPECT_TRUE(status.IsInconsistent());
    EXPECT_EQ(status.message(), c.message);
    EXPECT_EQ(more, 0u);
    EXPECT_EQ(header.width, 7u);  // untouched
  }
}

TEST(PictureHeaderTest, NamesFormatsAndExtensions) {
  EXPECT_STREQ(PictureFormatName(PictureFormat::kWebp), "WebP");
  EXPECT_STREQ(PictureFormatName(PictureFormat::kJpeg), "JPEG");
  for (const char* name : {"a.png", "B.JPG", "c.jpeg", "d.Gif", "e.webp", "f.bmp", "g.h.PNG"}) {
    EXPECT_TRUE(HasPictureExtension(name)) << name;
  }
  // The dot is required ("png" fails) and only the end of the name counts ("a.png.txt" fails).
  for (const char* name : {"png", "a.pn", "a.png.txt", "a.svg", ".", "a."}) {
    EXPECT_FALSE(HasPictureExtension(name)) << name;
  }
}

}  // namespace
}  // namespace rgb565pack
