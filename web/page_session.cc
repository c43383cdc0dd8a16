#include "web/page_session.h"

#include <utility>

#include "display_data/file_names.h"
#include "display_data/rgb565.h"
#include "files/path.h"
#include "rgb565pack_reader.h"

namespace rgb565pack {
namespace {

constexpr uint32_t kMostSide = PicturePacker::kMostSide;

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
    : files_(files), folder_(std::move(folder)), packer_(files, kMostPixelBytes) {}

std::string PageSession::table_path() const { return JoinPath(folder_, kTableName); }
std::string PageSession::pixel_data_path() const { return JoinPath(folder_, kPixelDataName); }

Status PageSession::Begin(const std::vector<std::string>& names, const PrepOptions& options) {
  return packer_.Begin(folder_, names, options);
}

Status PageSession::Fits(const std::string& name, uint32_t width, uint32_t height) const {
  return packer_.Fits(name, width, height);
}

Status PageSession::AddPicture(uint32_t width, uint32_t height, const uint8_t* rgba) {
  if (Status begun = packer_.BeginPicture(width, height); !begun.ok()) return begun;
  for (uint32_t y = 0; y < height; ++y) {
    if (Status added = packer_.AddRow(rgba + 4 * size_t{width} * y); !added.ok()) return added;
  }
  return Status::Ok();
}

Status PageSession::Finish() { return packer_.Finish(); }

void PageSession::Abandon() { packer_.Abandon(); }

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
