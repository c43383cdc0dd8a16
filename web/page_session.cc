#include "web/page_session.h"

#include <utility>

#include "display_data/rgb565.h"
#include "program/working_folder.h"
#include "rgb565pack_reader.h"

namespace rgb565pack {
namespace {

constexpr uint32_t kMostSide = 65535;

int ReadThrough(void* context, uint32_t position, uint8_t* buffer, uint32_t length) {
  auto* source = static_cast<std::pair<FileSystem*, const File*>*>(context);
  size_t got = 0;
  return source->first->ReadAt(*source->second, position, buffer, length, &got).ok() &&
                 got == length
             ? 0
             : 1;
}

// Where the reader's rows go: widened to RGBA in the picture's own place.
struct PreviewTarget {
  uint8_t* rgba;
  uint32_t xsize;
  std::vector<uint8_t> bgr;
};

int Sink(void* context, const rgb565pack_area* area, const uint8_t* pixels) {
  auto* target = static_cast<PreviewTarget*>(context);
  for (uint32_t row = 0; row < area->height; ++row) {
    WidenRgb565ToBgr(pixels + 2u * area->width * row, area->width, target->bgr.data());
    uint8_t* out = target->rgba + 4 * (size_t{target->xsize} * (area->y + row) + area->x);
    for (uint32_t x = 0; x < area->width; ++x, out += 4) {
      out[0] = target->bgr[3 * x + 2], out[1] = target->bgr[3 * x + 1];
      out[2] = target->bgr[3 * x], out[3] = 255;
    }
  }
  return 0;
}

}  // namespace

PageSession::PageSession(FileSystem& files, std::string folder)
    : files_(files), folder_(std::move(folder)), writer_(files) {}

std::string PageSession::table_path() const { return JoinPath(folder_, kTableName); }
std::string PageSession::pixel_data_path() const { return JoinPath(folder_, kPixelDataName); }

Status PageSession::Begin(Rgb background, Dither dither) {
  Abandon();
  background_ = background;
  dither_ = dither;
  names_.clear();
  pixel_bytes_ = 0;
  Status opened = writer_.Open(table_path(), pixel_data_path(), 0);
  open_ = opened.ok();
  return opened;
}

Status PageSession::Fits(const std::string& name, uint32_t width, uint32_t height) const {
  if (width > kMostSide || height > kMostSide) {
    return Status::TooLarge(name + " is " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels: a picture can be at most 65535 on a side");
  }
  const uint64_t bytes = 2 * uint64_t{width} * height;
  if (pixel_bytes_ + bytes > kMostPixelBytes) {
    return Status::TooLarge("with " + name + ", the pixels would take " +
                            std::to_string(pixel_bytes_ + bytes) +
                            " bytes, more than the page can hold (1 GiB): pack fewer pictures "
                            "at a time, or use rgb565pack");
  }
  return Status::Ok();
}

Status PageSession::AddPicture(const std::string& name, uint32_t width, uint32_t height,
                               const uint8_t* rgba) {
  if (Status fits = Fits(name, width, height); !fits.ok()) return fits;
  const uint64_t bytes = 2 * uint64_t{width} * height;
  const TableEntry entry = {static_cast<uint16_t>(names_.size()), static_cast<uint16_t>(width),
                            static_cast<uint16_t>(height), static_cast<uint32_t>(pixel_bytes_)};
  if (Status written = writer_.AppendTableEntry(entry); !written.ok()) return written;
  row_.resize(3 * size_t{width});
  for (uint32_t y = 0; y < height; ++y) {
    PrepareRow(rgba + 4 * size_t{width} * y, width, y, background_, dither_, row_.data());
    if (Status written = writer_.AppendPixels(row_.data(), width); !written.ok()) return written;
  }
  names_.push_back(name);
  pixel_bytes_ += bytes;
  return Status::Ok();
}

Status PageSession::Finish() {
  open_ = false;
  return writer_.Commit();
}

void PageSession::Abandon() {
  if (open_) writer_.Abandon();
  open_ = false;
}

Status PageSession::Preview(uint32_t index, uint8_t* rgba) const {
  File table, pixel_data;
  FileFacts table_facts, pixel_facts;
  if (Status opened = files_.OpenForReading(table_path(), &table, &table_facts); !opened.ok()) {
    return opened;
  }
  if (Status opened = files_.OpenForReading(pixel_data_path(), &pixel_data, &pixel_facts);
      !opened.ok()) {
    return opened;
  }
  std::pair<FileSystem*, const File*> table_context{&files_, &table},
      pixel_context{&files_, &pixel_data};
  const rgb565pack_source table_source = {nullptr, ReadThrough, &table_context,
                                          static_cast<uint32_t>(table_facts.length)};
  const rgb565pack_source pixel_source = {nullptr, ReadThrough, &pixel_context,
                                          static_cast<uint32_t>(pixel_facts.length)};
  rgb565pack_files pair;
  rgb565pack_picture picture;
  if (rgb565pack_open(&pair, &table_source, &pixel_source) != RGB565PACK_OK ||
      rgb565pack_picture_at(&pair, index, &picture) != RGB565PACK_OK) {
    return Status::Inconsistent("the display reader refuses the pair");
  }
  PreviewTarget target{rgba, picture.xsize, std::vector<uint8_t>(3 * size_t{picture.xsize})};
  std::vector<uint8_t> buffer(2 * size_t{kMostSide} + 64 * 1024);
  const rgb565pack_status drawn =
      rgb565pack_draw(&pair, &picture, 0, 0, nullptr, RGB565PACK_LOW_BYTE_FIRST, buffer.data(),
                      nullptr, static_cast<uint32_t>(buffer.size()), Sink, nullptr, &target);
  return drawn == RGB565PACK_OK ? Status::Ok()
                                : Status::IoError("the display reader could not draw the picture");
}

}  // namespace rgb565pack
