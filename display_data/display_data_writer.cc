#include "display_data/display_data_writer.h"

#include <cerrno>

#include "display_data/file_names.h"
#include "display_data/rgb565.h"
#include "files/path.h"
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
  std::string bytes;
  return files.OpenForReading(path, &file, &facts).ok() && facts.length == text.size() &&
         ReadHead(files, file, text.size(), &bytes).ok() && bytes == text;
}

// Whether a failure to lengthen a file says that this file system does not
// lengthen files (fusefat: EPERM; EINVAL or "not supported" elsewhere), not
// that the machine or the disk failed.
bool RefusedHere(const Status& status) {
  const int error = status.error_number();
  return error == EPERM || error == EINVAL || IsNotSupported(error);
}

}  // namespace

DisplayDataWriter::DisplayDataWriter(FileSystem& files)
    : files_(files),
      table_file_(kTableBufferBytes, files),
      pixel_data_file_(kPixelDataBufferBytes, files),
      byte_order_mark_(64, files),
      replacement_(std::make_unique<Replacement>(files)) {}

DisplayDataWriter::~DisplayDataWriter() { Abandon(); }

Status DisplayDataWriter::Open(const std::string& table_path, const std::string& pixel_data_path,
                               const std::vector<TextFile>& text_files,
                               const LockWaiting& waiting) {
  Abandon();
  at_offsets_failure_ = Status::Ok();
  // The last replacement goes first: it abandons the files it names again.
  replacement_ = std::make_unique<Replacement>(files_);
  text_files_.clear();
  c_source_.reset();
  c_source_file_.reset();
  table_bytes_.clear();
  // TABLE.BIN last: it is what says which pictures the data holds.
  replacement_->Add(&pixel_data_file_, pixel_data_path);
  if (!c_source_path_.empty()) {
    c_source_file_ = std::make_unique<OutputFile>(kPixelDataBufferBytes, files_);
    replacement_->Add(c_source_file_.get(), c_source_path_);
  }
  // The mark says how BMPDATA.BIN's bytes lie: written with a high-first pair,
  // removed with any other, in the same commit.
  const std::string mark_path = JoinPath(FolderOf(table_path), kByteOrderMarkName);
  std::vector<TextFile> all_texts = text_files;
  if (byte_order_ == ByteOrder::kHighFirst) {
    all_texts.push_back({mark_path, ByteOrderMarkText()});
  } else {
    replacement_->AddRemoval(&byte_order_mark_, mark_path);
  }
  // Every text file takes part, so that a killed run's commit of it is
  // finished and its leftovers removed; one that then holds its text already
  // is left as it is.
  std::vector<const std::string*> texts;
  for (const TextFile& text_file : all_texts) {
    text_files_.push_back(std::make_unique<OutputFile>(text_file.text.size() + 1, files_));
    texts.push_back(&text_file.text);
    replacement_->Add(text_files_.back().get(), text_file.path);
  }
  replacement_->Add(&table_file_, table_path);
  if (Status begun = replacement_->Begin(waiting); !begun.ok()) return begun;
  for (size_t i = 0; i < text_files_.size(); ++i) {
    const std::string& text = *texts[i];
    if (Holds(files_, text_files_[i]->target(), text)) {
      replacement_->Leave(text_files_[i].get());
      continue;
    }
    if (Status written =
            text_files_[i]->Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        !written.ok()) {
      Abandon();
      return written;
    }
  }
  if (c_source_file_ != nullptr) {
    c_source_ = std::make_unique<CSourceWriter>(c_source_file_.get(), byte_order_);
  }
  return Status::Ok();
}

Status DisplayDataWriter::AppendTableEntry(const TableEntry& entry) {
  const auto bytes = EncodeTableEntry(entry);
  if (c_source_ != nullptr) table_bytes_.insert(table_bytes_.end(), bytes.begin(), bytes.end());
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
    if (byte_order_ == ByteOrder::kHighFirst) SwapRgb565Bytes(out, pixels);
    if (c_source_ != nullptr) c_source_->AddPixelBytes(out, 2 * pixels);
    pixel_data_file_.MarkFilled(2 * pixels);
    bgr += 3 * pixels;
    pixel_count -= pixels;
  }
  return pixel_data_file_.status();
}

Status DisplayDataWriter::SkipPixels(uint64_t pixel_count) {
  return pixel_data_file_.Skip(2 * pixel_count);
}

Status DisplayDataWriter::LengthenPixelData(uint64_t bytes, bool* lengthened) {
  *lengthened = false;
  if (!pixel_data_file_.status().ok()) return pixel_data_file_.status();
  if (pixel_data_file_.length() != 0 || c_source_ != nullptr) {
    return Status::Inconsistent("BMPDATA.BIN is lengthened only before it is written at offsets");
  }
  Status failed = files_.Lengthen(pixel_data_file_.file(), bytes);
  if (failed.ok()) {
    *lengthened = true;
    return failed;
  }
  // Refused: the file must still be empty for the pixels to go in order.
  FileFacts facts;
  if (RefusedHere(failed) && files_.FactsOf(pixel_data_file_.file(), &facts).ok() &&
      facts.length == 0) {
    return Status::Ok();
  }
  std::lock_guard<std::mutex> lock(at_offsets_mutex_);
  if (at_offsets_failure_.ok()) at_offsets_failure_ = failed;
  return failed;
}

Status DisplayDataWriter::WritePixelsAt(uint64_t offset, const uint8_t* bgr, size_t pixel_count,
                                        std::vector<uint8_t>* scratch) {
  {
    std::lock_guard<std::mutex> lock(at_offsets_mutex_);
    if (!at_offsets_failure_.ok()) return at_offsets_failure_;
  }
  if (c_source_ != nullptr) {
    return Status::Inconsistent("a C source takes the pixels in order, not at offsets");
  }
  scratch->resize(2 * pixel_count);
  ConvertPixelsToRgb565(bgr, pixel_count, scratch->data());
  if (byte_order_ == ByteOrder::kHighFirst) SwapRgb565Bytes(scratch->data(), pixel_count);
  Status written =
      files_.WriteAt(pixel_data_file_.file(), offset, scratch->data(), scratch->size());
  if (!written.ok()) {
    std::lock_guard<std::mutex> lock(at_offsets_mutex_);
    if (at_offsets_failure_.ok()) at_offsets_failure_ = written;
  }
  return written;
}

Status DisplayDataWriter::Commit(const std::function<Status()>& at_commit_point) {
  {
    std::lock_guard<std::mutex> lock(at_offsets_mutex_);
    if (!at_offsets_failure_.ok()) {
      Abandon();
      return at_offsets_failure_;
    }
  }
  if (c_source_ != nullptr) {
    c_source_->Finish(table_bytes_.data(), table_bytes_.size());
    c_source_.reset();
  }
  if (kSyncBeforeReplacing) {
    for (OutputFile* file : {&table_file_, &pixel_data_file_}) {
      if (Status synced = file->Finish(true); !synced.ok()) {
        Abandon();
        return synced;
      }
    }
  }
  return replacement_->Commit(at_commit_point);
}

void DisplayDataWriter::Abandon() { replacement_->Abandon(); }

bool IsDiskFull(const Status& status) {
  return status.error_number() == ENOSPC
#if defined(EDQUOT)
         || status.error_number() == EDQUOT
#endif
      ;
}

std::string DisplayDataWriter::RoomAdvice(uint64_t needed) const {
  uint64_t old_bytes = 0;
  for (const OutputFile* file : {&table_file_, &pixel_data_file_}) {
    if (file->target_facts().kind == FileFacts::Kind::kRegular) {
      old_bytes += file->target_facts().length;
    }
  }
  const std::string folder = PrintableName(FolderOf(table_file_.target()));
  return "the new files are written beside the old ones, which they replace only at the end" +
         (needed != 0 ? ", and need " + std::to_string(needed) + " bytes" : std::string()) +
         (old_bytes != 0 ? "; the old pair takes " + std::to_string(old_bytes) + " bytes" : "") +
         ": make room in " + folder +
         " for the new files beside the old, or remove the old "
         "ones first";
}

}  // namespace rgb565pack
