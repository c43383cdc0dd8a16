/*
 * Packs pictures through a PicturePacker and draws previews of the finished pair. Begin, then
 * BeginPicture and AddRows for each picture, then Finish send bytes through Diverted, which hands
 * the pixel data and the C source to sinks where they are given. Previews go the other way: the
 * display reader takes the table from its file and the pixels from the caller's memory, and Sink
 * sums what it draws into averages. SetForm has to come before the Begin it is meant for, and
 * CheckSizes after Begin, whose names it uses.
 */
#include "web/page_session.h"

#include <algorithm>
#include <utility>

#include "display_data/file_names.h"
#include "display_data/picture_limits.h"
#include "display_data/rgb565.h"
#include "display_data/shown_size.h"
#include "files/path.h"
#include "files/printable_name.h"
#include "rgb565pack_reader.h"
#include "web/page_words.h"

namespace rgb565pack {

// The files as they are, but for the writes to BMPDATA.BIN, which go to the
// sink: the new file that replaces BMPDATA.BIN is named after it (see
// OutputFile::Create), and nothing else writes under that name.
class PageSession::Diverted : public FileSystemWrapper {
 public:
  Diverted(FileSystem& files, std::string pixel_data_path, PixelSink sink)
      : FileSystemWrapper(files),
        pixel_data_path_(std::move(pixel_data_path)),
        sink_(std::move(sink)) {}

  // Files are told apart by path alone, so the paths held here must be spelt just as the packer
  // spells them. Without a sink the bytes fall through to the file. A sink's failure goes back to
  // the writer as a failed write would.
  Status Write(const File& file, const uint8_t* bytes, size_t count) override {
    if (file.path() == pixel_data_path_ && sink_ != nullptr) return sink_(bytes, count);
    if (file.path() == c_source_path_ && c_source_sink_ != nullptr) {
      return c_source_sink_(bytes, count);
    }
    return FileSystemWrapper::Write(file, bytes, count);
  }

  // The C source's bytes, written at `path`, go to `sink` (none: to the file).
  void DivertCSource(std::string path, PixelSink sink) {
    c_source_path_ = std::move(path);
    c_source_sink_ = std::move(sink);
  }

 private:
  std::string pixel_data_path_;
  PixelSink sink_;
  std::string c_source_path_;
  PixelSink c_source_sink_;
};

namespace {

// The page's cap on BMPDATA.BIN, in its words.
PixelCap PageCap() {
  return {PageSession::kMostPixelBytes, [](const std::string& picture, uint64_t bytes) {
            return "with " + picture + ", the pixels would take " + ByteSize(bytes) + " (" +
                   Grouped(bytes) + " bytes), more than the page holds (1 GiB, " +
                   Grouped(PageSession::kMostPixelBytes) +
                   " bytes): pack fewer pictures at a time, or use rgb565pack";
          }};
}

std::string SizeText(uint32_t width, uint32_t height) {
  return std::to_string(width) + " × " + std::to_string(height);
}

// The display reader's callback: 0 for success, 1 for failure. A short read counts as a failure,
// since the reader has no other way to learn that part of `buffer` was not filled.
int ReadThrough(void* context, uint32_t position, uint8_t* buffer, uint32_t length) {
  auto* source = static_cast<std::pair<FileSystem*, const File*>*>(context);
  size_t got = 0;
  return source->first->ReadAt(*source->second, position, buffer, length, &got).ok() &&
                 got == length
             ? 0
             : 1;
}

// One picture's bytes of BMPDATA.BIN, read as if the whole file were there.
struct PictureBytes {
  const uint8_t* pixels;
  uint64_t offset, length;
};

int ReadPicture(void* context, uint32_t position, uint8_t* buffer, uint32_t length) {
  const auto* picture = static_cast<const PictureBytes*>(context);
  // The first test keeps the subtraction from wrapping below zero, and the 64-bit sum keeps a
  // large `length` from wrapping past the end. With offset 1000 and length 200, a read of 50 bytes
  // at 1150 just fits; one of 51 is refused.
  if (position < picture->offset ||
      position - picture->offset + uint64_t{length} > picture->length) {
    return 1;
  }
  const uint8_t* from = picture->pixels + (position - picture->offset);
  std::copy(from, from + length, buffer);
  return 0;
}

// Where the reader's rows go: widened, and summed into the preview's pixels
// that they fall in, n x n picture pixels each at 1:n.
constexpr size_t kSums = 7;

struct PreviewTarget {
  uint32_t shrink, out_width, first_row;  // first_row of the preview
  bool key_transparent;
  uint16_t key;
  std::vector<uint8_t> bgr;
  // Per preview pixel: alpha; red, green and blue times alpha; and the three
  // alone, for a pixel wholly see-through (it keeps its colour).
  std::vector<uint32_t> sums;
  std::vector<uint32_t> counts;  // picture pixels summed into each
};

// Takes one drawn area at a time. The picture is drawn at 0, 0, so the area's coordinates are the
// picture's own, and a preview pixel may gather its picture pixels over several calls; hence sums
// and counts, not finished averages.
int Sink(void* context, const rgb565pack_area* area, const uint8_t* pixels) {
  auto* target = static_cast<PreviewTarget*>(context);
  for (uint32_t row = 0; row < area->height; ++row) {
    const uint8_t* rgb565 = pixels + 2u * area->width * row;
    WidenRgb565ToBgr(rgb565, area->width, target->bgr.data());
    // At 1:4 with `first_row` 10, picture row 43 belongs to preview row 10, which is row 0 of this
    // band.
    const size_t out_row = (area->y + row) / target->shrink - target->first_row;
    for (uint32_t x = 0; x < area->width; ++x) {
      const uint16_t value = static_cast<uint16_t>(rgb565[2 * x] | rgb565[2 * x + 1] << 8);
      // Compared in RGB565, before widening, so that a pixel matches the key only by its exact
      // stored value.
      const uint32_t alpha = target->key_transparent && value == target->key ? 0 : 255;
      const size_t at = out_row * target->out_width + (area->x + x) / target->shrink;
      uint32_t* sum = &target->sums[kSums * at];
      const uint8_t* bgr = &target->bgr[3 * x];
      sum[0] += alpha;
      for (int c = 0; c < 3; ++c) {
        // Turns blue, green, red into red, green, blue. A sum reaches at most n * n * 255 * 255:
        // with n at 205, which brings 65535 within 320, that is 2,732,675,625, still within 32
        // bits.
        sum[1 + c] += alpha * bgr[2 - c];
        sum[4 + c] += bgr[2 - c];
      }
      ++target->counts[at];
    }
  }
  return 0;
}

// Opens the finished pair for the display reader: TABLE.BIN from its file,
// BMPDATA.BIN as `read` and `context` give it, `pixel_bytes` long.
class OpenPair {
 public:
  // A constructor cannot return a Status, so a failure is kept and PictureAt gives it back; use
  // pair() only after PictureAt has succeeded. The table's source points at members of this
  // object, which must therefore stay where it is while the reader is in use.
  OpenPair(FileSystem& files, const std::string& table_path, uint64_t pixel_bytes,
           rgb565pack_read_fn read, void* context)
      : files_(files) {
    FileFacts facts;
    status_ = files.OpenForReading(table_path, &table_, &facts);
    if (!status_.ok()) return;
    table_context_ = {&files_, &table_};
    const rgb565pack_source table_source = {nullptr, ReadThrough, &table_context_,
                                            static_cast<uint32_t>(facts.length)};
    // The page's cap of 1 GiB on the pixel data keeps this length within 32 bits.
    const rgb565pack_source pixel_source = {nullptr, read, context,
                                            static_cast<uint32_t>(pixel_bytes)};
    if (rgb565pack_open(&pair_, &table_source, &pixel_source) != RGB565PACK_OK) {
      status_ = Status::Inconsistent("the display reader refuses the pair");
    }
  }
  Status PictureAt(uint32_t index, rgb565pack_picture* picture) const {
    if (!status_.ok()) return status_;
    return rgb565pack_picture_at(&pair_, index, picture) == RGB565PACK_OK
               ? Status::Ok()
               : Status::Inconsistent("the pair has no picture " + std::to_string(index));
  }
  const rgb565pack_files& pair() const { return pair_; }

 private:
  FileSystem& files_;
  File table_;
  std::pair<FileSystem*, const File*> table_context_;
  rgb565pack_files pair_ = {};
  Status status_;
};

// For PixelSpan, which has no pixel bytes to give: it needs only the table's entry, and a read of
// pixels would fail.
int NoRead(void*, uint32_t, uint8_t*, uint32_t) { return 1; }

}  // namespace

// Members are initialised in the order the class declares them: `diverted_` first, since `files_`
// refers to it and the packer writes through `files_`. `folder` is joined into a path before it is
// moved into `folder_`.
PageSession::PageSession(FileSystem& files, std::string folder, PixelSink pixel_sink)
    : diverted_(std::make_unique<Diverted>(files, JoinPath(folder, kPixelDataName),
                                           std::move(pixel_sink))),
      files_(*diverted_),
      folder_(std::move(folder)),
      packer_(files_, PageCap()) {}

// Runs before the members are destroyed, so the packer can still reach its files through
// `diverted_`.
PageSession::~PageSession() { packer_.Abandon(); }

// Preview reads `byte_order_` too, so the order has to stay that of the finished pair for as long
// as the pair is previewed.
void PageSession::SetForm(ByteOrder order, PixelSink c_source_sink) {
  byte_order_ = order;
  packer_.SetByteOrder(order);
  // Settled before the sink is moved away below; the packer and Diverted must get the same path,
  // or the C source's bytes would miss the sink.
  const std::string c_source_path =
      c_source_sink != nullptr ? JoinPath(folder_, kCSourceName) : std::string();
  packer_.SetCSource(c_source_path);
  diverted_->DivertCSource(c_source_path, std::move(c_source_sink));
}

std::string PageSession::table_path() const { return JoinPath(folder_, kTableName); }
std::string PageSession::pixel_data_path() const { return JoinPath(folder_, kPixelDataName); }

Status PageSession::Begin(const std::vector<std::string>& names, const PrepOptions& options) {
  return packer_.Begin(folder_, names, options);
}

bool PageSession::Readable(uint32_t width, uint32_t height) {
  // 65535 x 4096 is 268,431,360 pixels and passes; one row more is past 2^28.
  return width <= kMostSide && height <= kMostSide && uint64_t{width} * height <= kMostCanvasPixels;
}

// Gathers the problems instead of stopping at the first, so that one call tells of each picture
// past the limits.
Status PageSession::CheckSizes(const std::vector<Size>& sizes) const {
  const std::vector<std::string>& names = packer_.names();
  std::string problems;
  const auto say = [&](const std::string& line) {
    problems += (problems.empty() ? "" : "\n") + line;
  };
  uint64_t total = 0;
  bool said_total = false;
  for (size_t i = 0; i < sizes.size() && i < names.size(); ++i) {
    const std::string name = PrintableName(names[i]);
    const uint32_t width = sizes[i].width, height = sizes[i].height;
    if (const Status sides = CheckSides(name, width, height); !sides.ok()) {
      say(sides.message());
      continue;
    }
    if (uint64_t{width} * height > kMostCanvasPixels) {
      say(name + " is too large: " + SizeText(width, height) + " pixels; the page reads at most " +
          Grouped(kMostCanvasPixels) + " pixels a picture (16384 × 16384), what the browser's " +
          "canvas holds: rgb565pack packs it");
      continue;
    }
    // Pictures refused above are left out of the total. Two of 16384 x 16384 come to 1,073,741,824
    // bytes, the cap itself, so a third one passes it.
    total += 2 * uint64_t{width} * height;
    // The total only grows, so once past the cap it stays past; `said_total` keeps this to one
    // line, for the picture that first crossed it.
    if (const Status capped = CheckPixelCap(PageCap(), name, total); !capped.ok() && !said_total) {
      said_total = true;
      say(capped.message());
    }
  }
  return problems.empty() ? Status::Ok() : Status::TooLarge(problems);
}

Status PageSession::BeginPicture(uint32_t width, uint32_t height) {
  // There is a single slot, so pictures are packed one after another, and AddRows adds to the one
  // begun last.
  return packer_.BeginPicture(width, height, &slot_);
}

Status PageSession::AddRows(const uint8_t* rgba, uint32_t rows) {
  return packer_.AddRows(slot_, rgba, rows);
}

Status PageSession::AddPicture(uint32_t width, uint32_t height, const uint8_t* rgba) {
  if (Status begun = BeginPicture(width, height); !begun.ok()) return begun;
  return AddRows(rgba, height);
}

Status PageSession::Finish() { return packer_.Finish(); }

void PageSession::Abandon() { packer_.Abandon(); }

Status PageSession::PixelSpan(uint32_t index, uint64_t* offset, uint64_t* length) const {
  // The table is opened afresh at each call, so the answer follows the file now at that path.
  OpenPair opened(files_, table_path(), packer_.pixel_bytes(), NoRead, nullptr);
  rgb565pack_picture picture;
  if (Status found = opened.PictureAt(index, &picture); !found.ok()) return found;
  *offset = picture.offset;
  *length = 2 * uint64_t{picture.xsize} * picture.ysize;
  return Status::Ok();
}

// Sides must be at most 65535, as they are narrowed to 16 bits here.
PageSession::Rows PageSession::PreviewRows(uint32_t width, uint32_t height, uint32_t first_row,
                                           uint32_t rows) {
  const uint64_t shrink =
      ShownSizeOf(static_cast<uint16_t>(width), static_cast<uint16_t>(height)).shrink;
  // Both ends are held to the picture's height, since the last preview row may stand for fewer
  // rows. At 1:4 and height 1001, preview row 250 starts at 1000 and would end at 1004, so it gets
  // the one row 1000.
  const uint64_t first = std::min<uint64_t>(first_row * shrink, height);
  const uint64_t end = std::min<uint64_t>((uint64_t{first_row} + rows) * shrink, height);
  return {static_cast<uint32_t>(first), static_cast<uint32_t>(end - first)};
}

PageSession::Size PageSession::PreviewSize(uint32_t width, uint32_t height) {
  const ShownSize shown = ShownSizeOf(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
  if (shown.shrink == 1) return {width, height};
  return {static_cast<uint32_t>(shown.width), static_cast<uint32_t>(shown.height)};
}

Status PageSession::Preview(uint32_t index, const uint8_t* pixels, uint32_t first_row,
                            uint32_t rows, bool key_transparent, uint8_t* rgba) const {
  uint64_t offset = 0, length = 0;
  if (Status spanned = PixelSpan(index, &offset, &length); !spanned.ok()) return spanned;
  // With length 0, ReadPicture refuses to give bytes until the band's place is set.
  PictureBytes bytes = {pixels, offset, 0};  // the rows' bytes: their place is known below
  OpenPair opened(files_, table_path(), packer_.pixel_bytes(), ReadPicture, &bytes);
  rgb565pack_picture picture;
  if (Status found = opened.PictureAt(index, &picture); !found.ok()) return found;
  const Size size = PreviewSize(picture.xsize, picture.ysize);
  // Added in 64 bits, so that a huge `first_row` cannot wrap round to a small sum and pass.
  if (uint64_t{first_row} + rows > size.height) {
    return Status::Inconsistent("the preview of picture " + std::to_string(index) + " has " +
                                std::to_string(size.height) + " rows");
  }
  const Rows from = PreviewRows(picture.xsize, picture.ysize, first_row, rows);
  // The reader asks by position in the whole BMPDATA.BIN, so the band needs its place there: for a
  // picture 500 wide at offset 1000, a band from row 6 starts at 1000 + 2 * 500 * 6 = 7000.
  bytes.offset = offset + 2 * uint64_t{picture.xsize} * from.first;
  bytes.length = 2 * uint64_t{picture.xsize} * from.count;
  if (rows == 0 || size.width == 0) return Status::Ok();
  // The background is brought to RGB565 below, the form in which Sink compares it.
  const Rgb key = packer_.options().background;
  const uint32_t shrink = ShownSizeOf(picture.xsize, picture.ysize).shrink;
  const size_t out_pixels = size_t{size.width} * rows;
  PreviewTarget target{shrink,
                       size.width,
                       first_row,
                       key_transparent,
                       Rgb565(key.blue, key.green, key.red),
                       std::vector<uint8_t>(3 * size_t{picture.xsize}),
                       std::vector<uint32_t>(kSums * out_pixels),
                       std::vector<uint32_t>(out_pixels)};
  const rgb565pack_area band = {0, static_cast<int32_t>(from.first), picture.xsize,
                                static_cast<uint16_t>(from.count)};
  // Room for a row of the widest picture, 131,070 bytes, and 65,536 more.
  std::vector<uint8_t> buffer(2 * size_t{kMostSide} + 64 * 1024);
  // `band` limits the drawing to the rows whose bytes `pixels` holds; a read outside them would
  // fail in ReadPicture and so fail the drawing.
  const rgb565pack_status drawn = rgb565pack_draw(
      &opened.pair(), &picture, 0, 0, &band,
      // The reader swaps what it hands out: high-first pixels come out low first.
      byte_order_ == ByteOrder::kHighFirst ? RGB565PACK_HIGH_BYTE_FIRST : RGB565PACK_LOW_BYTE_FIRST,
      buffer.data(), nullptr, static_cast<uint32_t>(buffer.size()), Sink, nullptr, &target);
  if (drawn != RGB565PACK_OK) {
    return Status::IoError("the display reader could not draw the picture");
  }
  // Averages, rounded to nearest: the colour weighted by alpha, the alpha by count.
  // Every preview pixel stands for at least one picture pixel.
  for (size_t at = 0; at < out_pixels; ++at) {
    const uint32_t* sum = &target.sums[kSums * at];
    const uint32_t count = target.counts[at];
    uint8_t* out = rgba + 4 * at;
    for (int c = 0; c < 3; ++c) {
      // Half the divisor is added so that the division rounds to nearest. Two opaque pixels with
      // reds 10 and 21 give (7905 + 255) / 510 = 16. A third, see-through pixel leaves that red
      // alone but lowers the alpha to (510 + 1) / 3 = 170.
      out[c] = static_cast<uint8_t>(sum[0] != 0 ? (sum[1 + c] + sum[0] / 2) / sum[0]
                                                : (sum[4 + c] + count / 2) / count);
    }
    out[3] = count == 0 ? 0 : static_cast<uint8_t>((sum[0] + count / 2) / count);
  }
  return Status::Ok();
}

}  // namespace rgb565pack
