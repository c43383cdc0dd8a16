/*
 * Keeps a table of open pictures by number: Open stores a decoder together with the folder view
 * that it reads through, ReadRows moves that decoder on by a band, and Close drops both. The count
 * of rows left guards reading: it falls with each row read and goes to zero on a failure.
 */
#include "web/page_pictures.h"

#include <utility>

#include "files/path.h"

namespace rgb565pack {
namespace {

// Opens names inside one folder, and gives the files the names alone, which
// the decoders' messages then use.
class InFolder : public FileSystemWrapper {
 public:
  InFolder(FileSystem& files, std::string folder)
      : FileSystemWrapper(files), folder_(std::move(folder)) {}

  Status OpenForReading(const std::string& name, File* file, FileFacts* facts) override {
    File opened;
    Status status = FileSystemWrapper::OpenForReading(JoinPath(folder_, name), &opened, facts);
    // The handle moves to a File with the bare name; on failure `*file` is not touched here.
    if (status.ok()) *file = File(opened.Release(), name);
    return status;
  }

 private:
  std::string folder_;
};

}  // namespace

Status PagePictures::Open(const std::string& folder, const std::string& name, uint32_t* number,
                          uint32_t* width, uint32_t* height) {
  auto files = std::make_unique<InFolder>(files_, folder);
  std::unique_ptr<PictureReader> reader;
  Status opened = OpenPicture(*files, name, &reader);
  if (!opened.ok()) return opened;
  *number = next_number_++;
  *width = reader->width();
  *height = reader->height();
  const uint32_t rows = reader->height();
  // `files` is declared before `reader` in Opened, so the reader is destroyed first, while what it
  // reads through still exists.
  open_[*number] = {std::move(files), std::move(reader), rows};
  return Status::Ok();
}

Status PagePictures::ReadRows(uint32_t number, uint8_t* rgba, uint32_t rows) {
  const auto found = open_.find(number);
  if (found == open_.end()) return Status::Inconsistent("no picture is open as that number");
  Opened& picture = found->second;
  if (rows > picture.rows_left)
    return Status::Inconsistent("more rows asked for than the picture has");
  const size_t row_bytes = size_t{picture.reader->width()} * 4;
  for (uint32_t row = 0; row < rows; ++row) {
    Status read = picture.reader->ReadRow(rgba + row * row_bytes);
    if (!read.ok()) {
      // Refuses later requests for rows, through the check above. Rows decoded before this one are
      // already in `rgba`.
      picture.rows_left = 0;
      return read;
    }
    --picture.rows_left;
  }
  return Status::Ok();
}

void PagePictures::Close(uint32_t number) { open_.erase(number); }

}  // namespace rgb565pack
