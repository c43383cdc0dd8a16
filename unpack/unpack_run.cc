#include "unpack/unpack_run.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap_input/bmp_pixel_reader.h"
#include "display_data/display_data_writer.h"
#include "display_data/output_file.h"
#include "files/file_system.h"
#include "files/status.h"
#include "files/working_folder.h"
#include "unpack/contact_sheet.h"
#include "unpack/preview_bmp.h"

namespace rgb565pack {
namespace {

constexpr uint64_t kMostEntries = kLastPictureNumber + 1;

Status Inconsistent(const std::string& message) {
  return Status::Error(Status::Code::kInconsistent, message);
}

std::string EntryName(uint64_t index) {
  return "TABLE.BIN entry " + std::to_string(index) + " (bytes " +
         std::to_string(index * kTableEntryBytes) + "-" +
         std::to_string(index * kTableEntryBytes + kTableEntryBytes - 1) + ")";
}

// One of BMP_DATA's files, open for reading, with what it was when opened.
class DataFile {
 public:
  ~DataFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  Status Open(const std::string& path) {
    path_ = path;
    uint64_t length = 0;
    if (Status opened = OpenForReading(path, &file_, &length); !opened.ok()) return opened;
    return StampOf(file_, path, &stamp_);
  }
  // kInconsistent when the file is no longer what it was when opened.
  Status Unchanged() const {
    FileStamp now;
    if (Status status = StampOf(file_, path_, &now); !status.ok()) return status;
    return now == stamp_ ? Status::Ok() : Changed();
  }
  Status Changed() const {
    return Inconsistent(path_ +
                        " changed while being read (did rgb565pack run?): run "
                        "rgb565unpack again");
  }
  // The whole file, as long as it was when opened.
  Status ReadAll(std::vector<uint8_t>* bytes) const {
    bytes->resize(stamp_.length);
    size_t got = 0;
    if (Status read = ReadAt(file_, path_, 0, bytes->data(), bytes->size(), &got); !read.ok()) {
      return read;
    }
    return got == bytes->size() ? Status::Ok() : Changed();
  }
  std::FILE* file() const { return file_; }
  const std::string& path() const { return path_; }
  uint64_t length() const { return stamp_.length; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  FileStamp stamp_;
};

// The check: every entry against its place in the series and the pixel data's
// length; lists the pictures on `out`. Fills `entries` with the checked table.
Status Check(const DataFile& table, const DataFile& pixel_data, std::FILE* out,
             std::vector<TableEntry>* entries, uint64_t* pixel_bytes) {
  if (table.length() % kTableEntryBytes != 0) {
    return Inconsistent("TABLE.BIN is " + std::to_string(table.length()) +
                        " bytes long, not a multiple of " + std::to_string(kTableEntryBytes) +
                        ": " + std::to_string(table.length() % kTableEntryBytes) +
                        " bytes after the last whole entry");
  }
  if (table.length() / kTableEntryBytes > kMostEntries) {
    return Inconsistent("TABLE.BIN has " + std::to_string(table.length() / kTableEntryBytes) +
                        " entries, more than the " + std::to_string(kMostEntries) +
                        " that rgb565pack writes");
  }
  std::vector<uint8_t> bytes;
  if (Status read = table.ReadAll(&bytes); !read.ok()) return read;
  uint64_t offset = 0;
  for (uint64_t index = 0; index < bytes.size() / kTableEntryBytes; ++index) {
    const DecodedTableEntry entry = DecodeTableEntry(&bytes[index * kTableEntryBytes]);
    const TableEntry& fields = entry.fields;
    if (fields.number != index) {
      return Inconsistent(EntryName(index) + ": number is " + std::to_string(fields.number) +
                          ", expected " + std::to_string(index));
    }
    if (fields.offset != offset) {
      return Inconsistent(EntryName(index) + ": offset is " + std::to_string(fields.offset) +
                          ", expected " + std::to_string(offset) +
                          " (the sum of 2 x xsize x ysize over the pictures before it)");
    }
    for (size_t i = 0; i < kTableReservedBytes; ++i) {
      if (entry.reserved[i] != 0) {
        char found[8];
        std::snprintf(found, sizeof found, "0x%02X", entry.reserved[i]);
        return Inconsistent(EntryName(index) + ": reserved byte " + std::to_string(i + 1) + " of " +
                            std::to_string(kTableReservedBytes) + " is " + found +
                            ", expected 0x00");
      }
    }
    std::fprintf(out, "%03u: %u x %u, offset %u\n", unsigned{fields.number}, unsigned{fields.xsize},
                 unsigned{fields.ysize}, fields.offset);
    offset += PixelDataBytes(fields);
    entries->push_back(fields);
  }
  if (pixel_data.length() != offset) {
    return Inconsistent("BMPDATA.BIN is " + std::to_string(pixel_data.length()) +
                        " bytes long, expected " + std::to_string(offset) +
                        " (the sum of 2 x xsize x ysize over the table's " +
                        std::to_string(entries->size()) + " pictures)");
  }
  *pixel_bytes = offset;
  return Status::Ok();
}

// Both files are still what was checked: neither's length nor time of change
// has moved, and the table holds the same bytes.
Status StillAsChecked(const DataFile& table, const DataFile& pixel_data,
                      const std::vector<TableEntry>& entries) {
  if (Status status = table.Unchanged(); !status.ok()) return status;
  if (Status status = pixel_data.Unchanged(); !status.ok()) return status;
  std::vector<uint8_t> bytes;
  if (Status read = table.ReadAll(&bytes); !read.ok()) return read;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto expected = EncodeTableEntry(entries[i]);
    if (!std::equal(expected.begin(), expected.end(), &bytes[i * kTableEntryBytes])) {
      return table.Changed();
    }
  }
  return Status::Ok();
}

// One preview per checked picture, and the cards of the contact sheet.
Status WritePreviews(const DataFile& pixel_data, const std::vector<TableEntry>& entries,
                     const std::string& dir, std::FILE* out, std::vector<ContactSheetCard>* cards) {
  const std::string preview_folder = InFolder(dir, kPreviewFolder);
  if (Status made = MakeFolder(preview_folder); !made.ok()) return made;
  OutputFile output(256 * 1024);
  BmpPixelReader source;
  for (const TableEntry& entry : entries) {
    const std::string name = PictureName(entry.number);
    if (Status written = WritePreviewBmp({pixel_data.file(), pixel_data.path()}, entry,
                                         InFolder(dir, kPreviewFolder, name), output);
        !written.ok()) {
      return written;
    }
    ContactSheetCard card;
    card.entry = entry;
    card.has_source = source.Open(InFolder(dir, kPictureFolder, name)).ok();
    if (card.has_source) card.source_differences = source.layout_differences();
    source.Close();
    cards->push_back(card);
  }
  std::fprintf(out, "%s previews written to %s\n", std::to_string(entries.size()).c_str(),
               preview_folder.c_str());
  return Status::Ok();
}

Status WriteContactSheet(const std::vector<ContactSheetCard>& cards, uint64_t pixel_bytes,
                         const std::string& dir, std::FILE* out) {
  const std::string sheet_path = InFolder(dir, kPreviewFolder, "index.html");
  const std::string html = ContactSheetHtml(cards, pixel_bytes);
  OutputFile output(64 * 1024);
  if (Status opened = output.Open(sheet_path, OutputFile::Mode::kReplace); !opened.ok()) {
    return opened;
  }
  (void)output.Write(reinterpret_cast<const uint8_t*>(html.data()), html.size());
  if (Status closed = output.Close(); !closed.ok()) return closed;  // Close gives any write's
  std::fprintf(out, "contact sheet: %s\n", sheet_path.c_str());
  return Status::Ok();
}

Status Unpack(const std::string& dir, bool check_only, std::FILE* out,
              const std::function<void()>& after_check) {
  DataFile table, pixel_data;
  if (Status opened = table.Open(TablePath(dir)); !opened.ok()) return opened;
  if (Status opened = pixel_data.Open(PixelDataPath(dir)); !opened.ok()) return opened;
  std::vector<TableEntry> entries;
  uint64_t pixel_bytes = 0;
  if (Status checked = Check(table, pixel_data, out, &entries, &pixel_bytes); !checked.ok()) {
    return checked;
  }
  if (Status same = StillAsChecked(table, pixel_data, entries); !same.ok()) return same;
  std::fprintf(out, "%s pictures, %s bytes of pixel data: TABLE.BIN and BMPDATA.BIN agree\n",
               std::to_string(entries.size()).c_str(), std::to_string(pixel_bytes).c_str());
  if (check_only) return Status::Ok();

  if (after_check) after_check();
  std::vector<ContactSheetCard> cards;
  const Status written = WritePreviews(pixel_data, entries, dir, out, &cards);
  // The page says that the files agree: only when the previews came from the
  // very files that were checked. A preview that found BMPDATA.BIN too short
  // had found it changed.
  if (Status same = StillAsChecked(table, pixel_data, entries); !same.ok()) return same;
  if (!written.ok()) return written;
  return WriteContactSheet(cards, pixel_bytes, dir, out);
}

}  // namespace

int RunUnpack(const std::string& dir, bool check_only, std::FILE* out, std::FILE* err,
              const std::function<void()>& after_check) {
  Status status = Unpack(dir, check_only, out, after_check);
  if (status.ok()) status = FlushStream(out, "standard output");
  if (status.ok()) return kUnpackConsistent;
  std::fprintf(err, "rgb565unpack: %s\n", status.message().c_str());
  return status.code() == Status::Code::kInconsistent ? kUnpackInconsistent : kUnpackFailed;
}

}  // namespace rgb565pack
