#include "display_data/display_data_writer.h"

#include "display_data/rgb565.h"
#include "files/printable_name.h"

namespace rgb565pack {
namespace {

// The whole table of 1000 entries fits, so it is written once, at the end.
constexpr size_t kTableBufferBytes = kMostPictures * kTableEntryBytes;
constexpr size_t kPixelDataBufferBytes = 256 * 1024;

// Whether the pair is put on the disk before it replaces the old one. It is
// not: see CONTRIBUTING.md (Flushing the pair) for what that costs and what a
// power cut can leave either way.
constexpr bool kSyncBeforeReplacing = false;

// Whether the regular file at `path` holds exactly `text`.
bool Holds(FileSystem& files, const std::string& path, const std::string& text) {
  File file;
  FileFacts facts;
  if (!files.OpenForReading(path, &file, &facts).ok() || facts.length != text.size()) return false;
  std::string bytes(text.size(), '\0');
  size_t got = 0;
  return files.ReadAt(file, 0, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), &got).ok() &&
         got == bytes.size() && bytes == text;
}

}  // namespace

DisplayDataWriter::DisplayDataWriter(FileSystem& files)
    : files_(files),
      table_file_(kTableBufferBytes, files),
      pixel_data_file_(kPixelDataBufferBytes, files) {}

Status DisplayDataWriter::Open(const std::string& table_path, const std::string& pixel_data_path,
                               int64_t stale_before) {
  Abandon();
  if (Status table =
          table_file_.Open(table_path, OutputFile::Mode::kReplaceLinkTarget, stale_before);
      !table.ok()) {
    return table;
  }
  if (Status pixel_data = pixel_data_file_.Open(pixel_data_path,
                                                OutputFile::Mode::kReplaceLinkTarget, stale_before);
      !pixel_data.ok()) {
    Abandon();
    return pixel_data;
  }
  const std::string& table = table_file_.target();
  const std::string& pixel_data = pixel_data_file_.target();
  if (table == pixel_data ||
      table_file_.target_facts().SameFileAs(pixel_data_file_.target_facts())) {
    Abandon();
    return Status::CannotOpen(PrintableName(table_path) + " and " + PrintableName(pixel_data_path) +
                              " are the same file: each must be a file of its own");
  }
  return Status::Ok();
}

Status DisplayDataWriter::AddTextFile(const std::string& path, const std::string& text,
                                      int64_t stale_before) {
  if (Holds(files_, path, text)) return Status::Ok();
  auto file = std::make_unique<OutputFile>(text.size() + 1, files_);
  Status opened = file->Open(path, OutputFile::Mode::kReplaceLinkTarget, stale_before);
  if (opened.ok()) opened = file->Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (!opened.ok()) return opened;
  text_files_.push_back(std::move(file));
  return Status::Ok();
}

Status DisplayDataWriter::AppendTableEntry(const TableEntry& entry) {
  const auto bytes = EncodeTableEntry(entry);
  return table_file_.Write(bytes.data(), bytes.size());
}

Status DisplayDataWriter::AppendPixels(const uint8_t* bgr, size_t pixel_count) {
  while (pixel_count > 0) {
    size_t room = 0;
    uint8_t* out = pixel_data_file_.Reserve(2 * pixel_count, &room);
    if (out == nullptr) break;
    // The buffer's size is even and only whole pixels go into it, so the room is
    // always a whole number of pixels.
    const size_t pixels = room / 2;
    ConvertPixelsToRgb565(bgr, pixels, out);
    pixel_data_file_.Commit(2 * pixels);
    bgr += 3 * pixels;
    pixel_count -= pixels;
  }
  return pixel_data_file_.status();
}

Status DisplayDataWriter::Commit() {
  Status status = table_file_.Finish(kSyncBeforeReplacing);
  if (status.ok()) status = pixel_data_file_.Finish(kSyncBeforeReplacing);
  for (auto& text_file : text_files_) {
    if (status.ok()) status = text_file->Finish(kSyncBeforeReplacing);
  }
  // The table last: it is what says which pictures the data holds.
  if (status.ok()) status = pixel_data_file_.Publish();
  for (auto& text_file : text_files_) {
    if (status.ok()) status = text_file->Publish();
  }
  if (status.ok()) status = table_file_.Publish();
  Abandon();
  return status;
}

void DisplayDataWriter::Abandon() {
  table_file_.Abandon();
  pixel_data_file_.Abandon();
  text_files_.clear();  // each removes its new file
}

}  // namespace rgb565pack
