// GIF through giflib: the first frame only, drawn as Chromium draws it on a
// transparent screen of the header's size (the logical screen, grown to take
// in the first frame): the frame at its offset, its transparent index and
// everything around it (0, 0, 0, 0), an index past the colour table opaque
// black. A frame is read a row at a time as its rows are asked for; an
// interlaced one is read whole first (a byte a pixel), its rows put back in
// order.
//
// A frame whose data ends early is refused, never drawn in part: giflib's
// read that runs past the file's end, or its LZW end code before the last
// pixel, as cut short; its other errors (a code out of range, an empty block
// inside the data) as corrupt.
#include <gif_lib.h>

#include <cstring>
#include <new>
#include <utility>

#include "picture_input/format_decoders.h"

namespace rgb565pack {
namespace {

class GifReader final : public PictureReader {
 public:
  explicit GifReader(std::unique_ptr<PictureFile> file)
      : PictureReader(*file), file_(std::move(file)) {}
  ~GifReader() override {
    int ignored = 0;
    if (gif_ != nullptr) DGifCloseFile(gif_, &ignored);
  }
  GifReader(const GifReader&) = delete;
  GifReader& operator=(const GifReader&) = delete;

  // Reads up to the first frame, and the frame's indices.
  Status Decode();
  Status ReadRow(uint8_t* rgba) override;

 private:
  static int OnRead(GifFileType* gif, GifByteType* bytes, int count) {
    auto* self = static_cast<GifReader*>(gif->UserData);
    size_t got = 0;
    if (count <= 0 || !self->file_->Read(bytes, static_cast<size_t>(count), &got)) return 0;
    if (got < static_cast<size_t>(count)) self->ran_out_ = true;
    return static_cast<int>(got);
  }
  // What stopped giflib (PictureFile::Stopped). The file may have been read
  // to its end before giflib found a fault: only giflib asking for more is
  // its end.
  Status Failure(int error) {
    const char* words = GifErrorString(error);
    return file_->Stopped({.library = "giflib",
                           .ran_out = ran_out_,
                           .ends_early = error == D_GIF_ERR_EOF_TOO_SOON
                                             ? "its GIF frame's data ends before its last pixel"
                                             : nullptr,
                           .words = words != nullptr ? words : "unknown error"});
  }
  Status ReadFrame();

  std::unique_ptr<PictureFile> file_;
  GifFileType* gif_ = nullptr;
  int transparent_ = -1;  // the transparent index, if any
  uint8_t colours_[256][4] = {};
  uint32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;  // the frame
  std::unique_ptr<uint8_t[]> indices_;  // the frame's, or one row's where it is not interlaced
  bool interlaced_ = false;
  uint32_t next_row_ = 0;
  bool ran_out_ = false;  // giflib asked for bytes past the file's end
  Status failure_;
};

Status GifReader::Decode() {
  int error = 0;
  gif_ = DGifOpen(this, OnRead, &error);
  if (gif_ == nullptr) return Failure(error);
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif_, &type) == GIF_ERROR) return Failure(gif_->Error);
    if (type == IMAGE_DESC_RECORD_TYPE) return ReadFrame();
    if (type == TERMINATE_RECORD_TYPE) return file_->Corrupt("it has no frame");
    if (type != EXTENSION_RECORD_TYPE) return Failure(D_GIF_ERR_WRONG_RECORD);
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return Failure(gif_->Error);
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
      transparent_ = block[1] & 1 ? block[4] : -1;  // the frame's graphic control
    }
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return Failure(gif_->Error);
    }
  }
}

Status GifReader::ReadFrame() {
  if (DGifGetImageDesc(gif_) == GIF_ERROR) return Failure(gif_->Error);
  const GifImageDesc& frame = gif_->Image;
  left_ = static_cast<uint32_t>(frame.Left);
  top_ = static_cast<uint32_t>(frame.Top);
  width_ = static_cast<uint32_t>(frame.Width);
  height_ = static_cast<uint32_t>(frame.Height);
  if (left_ + width_ > header_.width || top_ + height_ > header_.height) {
    return file_->Corrupt("its first frame is not the one its header gave");
  }
  const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif_->SColorMap;
  for (auto& colour : colours_) colour[3] = 255;
  for (int i = 0; map != nullptr && i < map->ColorCount && i < 256; ++i) {
    colours_[i][0] = map->Colors[i].Red;
    colours_[i][1] = map->Colors[i].Green;
    colours_[i][2] = map->Colors[i].Blue;
  }
  if (transparent_ >= 0) std::memset(colours_[transparent_], 0, 4);
  if (width_ == 0 || height_ == 0) return Status::Ok();
  interlaced_ = frame.Interlace;
  indices_.reset(new (std::nothrow) uint8_t[size_t{width_} * (interlaced_ ? height_ : 1)]);
  if (!indices_) return file_->TooLarge();
  if (!interlaced_) return Status::Ok();
  // Interlaced rows come in four passes: every 8th from 0, every 8th from 4,
  // every 4th from 2, every 2nd from 1.
  static constexpr uint32_t kFirst[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const uint32_t first = kFirst[pass];
    const uint32_t step = kStep[pass];
    for (uint32_t y = first; y < height_; y += step) {
      if (DGifGetLine(gif_, indices_.get() + size_t{width_} * y, static_cast<int>(width_)) ==
          GIF_ERROR) {
        return Failure(gif_->Error);
      }
    }
  }
  return Status::Ok();
}

Status GifReader::ReadRow(uint8_t* rgba) {
  if (!failure_.ok()) return failure_;
  const uint32_t y = next_row_++;
  std::memset(rgba, 0, size_t{4} * header_.width);
  if (indices_ == nullptr || y < top_ || y >= top_ + height_) return Status::Ok();
  const uint8_t* row = indices_.get();
  if (interlaced_) {
    row += size_t{width_} * (y - top_);
  } else if (DGifGetLine(gif_, indices_.get(), static_cast<int>(width_)) == GIF_ERROR) {
    return failure_ = Failure(gif_->Error);
  }
  uint8_t* out = rgba + size_t{4} * left_;
  for (uint32_t x = 0; x < width_; ++x) std::memcpy(out + 4 * size_t{x}, colours_[row[x]], 4);
  return Status::Ok();
}

}  // namespace

Status OpenGifWithGiflib(std::unique_ptr<PictureFile> file,
                         std::unique_ptr<PictureReader>* reader) {
  auto gif = std::make_unique<GifReader>(std::move(file));
  Status decoded = gif->Decode();
  if (!decoded.ok()) return decoded;
  *reader = std::move(gif);
  return Status::Ok();
}

std::string GiflibVersion() {
  return "giflib " + std::to_string(GIFLIB_MAJOR) + "." + std::to_string(GIFLIB_MINOR) + "." +
         std::to_string(GIFLIB_RELEASE);
}

}  // namespace rgb565pack
