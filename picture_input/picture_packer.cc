#include "picture_input/picture_packer.h"

#include "display_data/file_names.h"
#include "display_data/picture_names.h"
#include "display_data/table_entry.h"
#include "files/path.h"
#include "files/printable_name.h"

namespace rgb565pack {

PicturePacker::PicturePacker(FileSystem& files, uint64_t most_pixel_bytes)
    : most_pixel_bytes_(most_pixel_bytes), writer_(files) {}

Status PicturePacker::Begin(const std::string& folder, const std::vector<std::string>& names,
                            const PrepOptions& options, const LockWaiting& waiting) {
  Abandon();
  std::vector<std::string> constants;
  if (Status named = PictureConstants(names, &constants); !named.ok()) return named;
  if (Status opened =
          writer_.Open(JoinPath(folder, kTableName), JoinPath(folder, kPixelDataName),
                       {{JoinPath(folder, kNamesTextName), NamesText(names)},
                        {JoinPath(folder, kPicturesHeaderName),
                         PicturesHeader(names, constants, writer_.byte_order(), c_source_)}},
                       waiting);
      !opened.ok()) {
    return opened;
  }
  names_ = names;
  constants_ = std::move(constants);
  options_ = options;
  pictures_ = 0;
  pixel_bytes_ = 0;
  width_ = height_ = next_row_ = 0;
  open_ = true;
  return Status::Ok();
}

Status PicturePacker::Fits(const std::string& name, uint32_t width, uint32_t height) const {
  if (width > kMostSide || height > kMostSide) {
    return Status::TooLarge(PrintableName(name) + " is " + std::to_string(width) + " x " +
                            std::to_string(height) +
                            " pixels: a picture can be at most 65535 on a side");
  }
  if (pixel_bytes_ > kMost32BitBytes) {
    return Status::TooLarge(StartPastFourGibibytes(PrintableName(name), pixel_bytes_));
  }
  const uint64_t bytes = 2 * uint64_t{width} * height;
  if (most_pixel_bytes_ != kNoCap && pixel_bytes_ + bytes > most_pixel_bytes_) {
    return Status::TooLarge("with " + PrintableName(name) + ", the pixels would take " +
                            std::to_string(pixel_bytes_ + bytes) +
                            " bytes, more than the page can hold (1 GiB): pack fewer pictures "
                            "at a time, or use rgb565pack");
  }
  return Status::Ok();
}

Status PicturePacker::BeginPicture(uint32_t width, uint32_t height) {
  const std::string& name = pictures_ < names_.size() ? names_[pictures_] : std::string();
  if (Status fits = Fits(name, width, height); !fits.ok()) return fits;
  const TableEntry entry = {static_cast<uint16_t>(pictures_), static_cast<uint16_t>(width),
                            static_cast<uint16_t>(height), static_cast<uint32_t>(pixel_bytes_)};
  if (Status written = writer_.AppendTableEntry(entry); !written.ok()) return written;
  row_.resize(3 * size_t{width});
  width_ = width;
  height_ = height;
  next_row_ = 0;
  ++pictures_;
  pixel_bytes_ += PixelDataBytes(entry);
  return Status::Ok();
}

Status PicturePacker::AddRow(const uint8_t* rgba) {
  PrepareRow(rgba, width_, next_row_, options_, row_.data());
  return AddPreparedRow(row_.data());
}

Status PicturePacker::AddPreparedRow(const uint8_t* bgr) {
  ++next_row_;
  return writer_.AppendPixels(bgr, width_);
}

Status PicturePacker::Finish(const std::function<Status()>& at_commit_point) {
  if (pictures_ != names_.size() || next_row_ != height_) {
    Abandon();
    return Status::Inconsistent(std::to_string(pictures_) + " of " + std::to_string(names_.size()) +
                                " pictures were packed");
  }
  open_ = false;
  return writer_.Commit(at_commit_point);
}

void PicturePacker::Abandon() {
  if (open_) writer_.Abandon();
  open_ = false;
}

}  // namespace rgb565pack
