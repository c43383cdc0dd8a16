#include "unpack/unpack_run.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bitmap_input/bmp_layout.h"
#include "display_data/byte_order.h"
#include "display_data/file_names.h"
#include "display_data/picture_limits.h"
#include "display_data/picture_names.h"
#include "display_data/source_list.h"
#include "display_data/table_entry.h"
#include "files/file_system.h"
#include "files/folder_lock.h"
#include "files/output_file.h"
#include "files/path.h"
#include "files/printable_name.h"
#include "files/replacement.h"
#include "files/status.h"
#include "program/working_folder.h"
#include "unpack/contact_sheet.h"
#include "unpack/preview_bmp.h"

namespace rgb565pack {
namespace {

constexpr uint64_t kMostEntries = kMostPictures;

Status Inconsistent(const std::string& message) { return Status::Inconsistent(message); }

std::string EntryName(uint64_t index) {
  return "TABLE.BIN entry " + std::to_string(index) + " (bytes " +
         std::to_string(index * kTableEntryBytes) + "-" +
         std::to_string(index * kTableEntryBytes + kTableEntryBytes - 1) + ")";
}

// Where a run reads and writes.
struct Places {
  std::string pair;      // the folder that holds TABLE.BIN and BMPDATA.BIN
  std::string beside;    // the folder that holds it, with BMP_FILE for a numbered series
  std::string previews;  // where the previews go
};

bool Holds(FileSystem& files, const std::string& folder, const std::string& name) {
  FileFacts facts;
  return files.Look(JoinPath(folder, name), &facts).ok() && facts.kind != FileFacts::Kind::kMissing;
}

// The hint for a pair that is not where it was looked for: a missing folder
// is named, and so are folders within that hold a pair.
std::string MissingPairHint(FileSystem& files, const std::string& given, bool named) {
  FileFacts facts;
  if (named && files.LookThrough(given, &facts).ok() && facts.kind == FileFacts::Kind::kMissing) {
    return "there is no folder " + PrintableName(given);
  }
  std::vector<std::string> names, holders;
  if (!named && Holds(files, given, kTableName)) holders.push_back(".");
  if (files.ListFolder(given, &names).ok()) {
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string folder = named ? JoinPath(given, name) : name;
      if (name[0] != '.' && holders.size() < 3 && Holds(files, folder, kTableName)) {
        holders.push_back(folder);
      }
    }
  }
  std::string hint =
      std::string(named ? PrintableName(given) + " holds no " + kTableName + " either; name"
                        : "name") +
      " the folder that rgb565pack wrote the pair to (its -o folder, the CMake "
      "function's <target>_pictures, " +
      kDataFolder + ") or the folder that holds it";
  for (size_t i = 0; i < holders.size(); ++i) {
    hint += (i == 0 ? ": " : ", ") + std::string("rgb565unpack ") + PrintableName(holders[i]);
  }
  return hint;
}

// The folder that holds the pair: the one given when it holds TABLE.BIN,
// else its BMP_DATA; with none given, ./BMP_DATA as ever. A pair found
// nowhere is NotFound with the way to it.
Status FindPair(FileSystem& files, const UnpackOptions& options, Places* places) {
  const bool named = !options.folder.empty();
  const std::string given = named ? WithoutTrailingSeparators(options.folder) : ".";
  if (named && Holds(files, given, kTableName)) {
    places->pair = given;
    places->beside = ParentOf(given);
  } else {
    places->pair = InFolder(given, kDataFolder);
    places->beside = given;
  }
  places->previews = options.preview_folder.empty() ? InFolder(places->beside, kPreviewFolder)
                                                    : options.preview_folder;
  if (Holds(files, places->pair, kTableName)) return Status::Ok();
  return Status::NotFound("cannot open " + PrintableName(JoinPath(places->pair, kTableName)) +
                          ": No such file or directory; " + MissingPairHint(files, given, named));
}

// One of BMP_DATA's files, open for reading, with what it was when opened.
class DataFile {
 public:
  explicit DataFile(FileSystem& files) : files_(files) {}
  Status Open(const std::string& path) { return files_.OpenForReading(path, &file_, &facts_); }
  // Inconsistent when the file is no longer what it was when opened, or its
  // name now names another file (rgb565pack renames a new pair into place).
  Status Unchanged() const {
    FileFacts now, named;
    if (Status status = files_.FactsOf(file_, &now); !status.ok()) return status;
    if (now.length != facts_.length || now.changed != facts_.changed) return Changed();
    if (Status status = files_.Look(path(), &named); !status.ok()) return status;
    const bool renamed_over =
        named.kind != FileFacts::Kind::kLink && named.inode != 0 && !named.SameFileAs(facts_);
    return renamed_over ? Changed() : Status::Ok();
  }
  Status Changed() const {
    return Inconsistent(PrintableName(path()) +
                        " changed while being read (did rgb565pack run?): run "
                        "rgb565unpack again");
  }
  // The whole file, as long as it was when opened.
  Status ReadAll(std::vector<uint8_t>* bytes) const {
    bytes->resize(facts_.length);
    size_t got = 0;
    if (Status read = files_.ReadAt(file_, 0, bytes->data(), bytes->size(), &got); !read.ok()) {
      return read;
    }
    return got == bytes->size() ? Status::Ok() : Changed();
  }
  const File& file() const { return file_; }
  const std::string& path() const { return file_.path(); }
  uint64_t length() const { return facts_.length; }

 private:
  FileSystem& files_;
  File file_;
  FileFacts facts_;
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

// Whether `name` is a preview's, "NNN.bmp", and its number.
bool IsPreviewName(const std::string& name, unsigned* number) {
  if (name.size() != 7 || name.compare(3, 4, ".bmp") != 0) return false;
  *number = 0;
  for (size_t i = 0; i < 3; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    *number = *number * 10 + static_cast<unsigned>(name[i] - '0');
  }
  return true;
}

// Whether the regular file at `path` starts with one of rgb565unpack's marks,
// as `is_own_start` tells from its first `start_bytes` bytes; `facts` gets
// what it is.
bool StartsWithMark(FileSystem& files, const std::string& path, size_t start_bytes,
                    bool (*is_own_start)(const uint8_t*, size_t), FileFacts* facts) {
  File file;
  std::vector<uint8_t> start(start_bytes);
  size_t got = 0;
  return files.OpenForReading(path, &file, facts).ok() &&
         files.ReadAt(file, 0, start.data(), start.size(), &got).ok() &&
         is_own_start(start.data(), got);
}

// Whether the regular file at `path` is one of rgb565unpack's previews, by
// the mark in its header, and this user's.
bool IsOwnPreview(FileSystem& files, const std::string& path) {
  FileFacts facts;
  return StartsWithMark(files, path, kPreviewMarkEnd, IsPreviewStart, &facts) && facts.owned_by_me;
}

// Whether rgb565unpack may write at `path`: nothing is there, or a file that
// it made, with its mark (whoever ran it). A link, a folder or any other file
// is not its own.
bool MissingOrMarked(FileSystem& files, const std::string& path, size_t start_bytes,
                     bool (*is_own_start)(const uint8_t*, size_t)) {
  FileFacts facts;
  if (!files.Look(path, &facts).ok()) return false;
  return facts.kind == FileFacts::Kind::kMissing ||
         (facts.kind == FileFacts::Kind::kRegular &&
          StartsWithMark(files, path, start_bytes, is_own_start, &facts));
}

// Refuses a BMP_PREVIEW that holds, at a name that this run writes (the
// pair's NNN.bmp and index.html), what rgb565unpack did not make: nothing is
// written over it. Other names there are not looked at.
Status RefuseForeignFiles(FileSystem& files, const std::string& preview_folder, size_t count) {
  std::vector<std::string> foreign;
  for (size_t number = 0; number < count; ++number) {
    const std::string name = PictureName(static_cast<unsigned>(number));
    if (!MissingOrMarked(files, JoinPath(preview_folder, name), kPreviewMarkEnd, IsPreviewStart)) {
      foreign.push_back(name);
    }
  }
  if (!MissingOrMarked(files, JoinPath(preview_folder, kContactSheetName),
                       sizeof kContactSheetMark - 1, IsContactSheetStart)) {
    foreign.push_back(kContactSheetName);
  }
  if (foreign.empty()) return Status::Ok();
  constexpr size_t kMostNamed = 4;
  std::string names;
  for (size_t i = 0; i < foreign.size() && i < kMostNamed; ++i) {
    const bool last = i + 1 == foreign.size();
    names += (i == 0 ? "" : last ? " and " : ", ") + foreign[i];
  }
  if (foreign.size() > kMostNamed) {
    names += " and " + std::to_string(foreign.size() - kMostNamed) + " more";
  }
  return Status::CannotOpen(PrintableName(preview_folder) + " holds " + names +
                            ", which rgb565unpack did not make and does not write over: move " +
                            (foreign.size() == 1 ? "it" : "them") + " away, or make " +
                            kPreviewFolder + " a folder of its own");
}

// Refuses a BMP_PREVIEW that is, or whose DIR is, a link that another user
// planted in a folder that others may write (LinkTrust::kOwnersOnly).
Status FollowablePreviewFolder(FileSystem& files, const std::string& preview_folder) {
  std::string target;
  FileFacts facts;
  return FinalTarget(files, preview_folder, &target, &facts, LinkTrust::kOwnersOnly);
}

// Clears BMP_PREVIEW of what is not this run's: new files that dead runs
// left, and this program's previews of an earlier, longer pair (numbers from
// `count` on). Nothing else there is touched. The caller holds its lock.
Status ClearPreviewFolder(FileSystem& files, const std::string& preview_folder, size_t count) {
  RemoveStaleTemporaries(files, preview_folder);
  std::vector<std::string> names;
  if (Status listed = files.ListFolder(preview_folder, &names); !listed.ok()) return listed;
  for (const std::string& name : names) {
    unsigned number = 0;
    const std::string path = JoinPath(preview_folder, name);
    if (!IsPreviewName(name, &number) || number < count || !IsOwnPreview(files, path)) continue;
    if (Status removed = files.Remove(path); !removed.ok()) return removed;
  }
  return Status::Ok();
}

// The user's home folder, as the environment names it; empty where it does not.
std::string HomeFolder() {
#ifdef _WIN32
  const char* home = std::getenv("USERPROFILE");
#else
  const char* home = std::getenv("HOME");
#endif
  return home == nullptr ? std::string() : std::string(home);
}

// Refuses a preview folder that is, or leads to, the folder of the pictures
// (BMP_FILE, or any folder of a recorded source) or of the pair, the folder
// that holds the pair, or the user's home folder: folders of the user's own
// files, which are no place for previews.
Status CheckPreviewFolder(FileSystem& files, const Places& places,
                          const std::vector<std::string>& source_folders) {
  FileFacts previews;
  if (Status looked = files.LookThrough(places.previews, &previews); !looked.ok()) {
    return looked;
  }
  const std::string home = HomeFolder();
  std::vector<std::pair<std::string, std::string>> others = {
      {InFolder(places.beside, kPictureFolder),
       PrintableName(InFolder(places.beside, kPictureFolder))},
      {places.pair, PrintableName(places.pair)},
      {places.beside, PrintableName(places.beside) + ", the folder that holds it"},
      {home, PrintableName(home) + ", your home folder"},
  };
  for (const std::string& folder : source_folders) {
    others.push_back({folder, PrintableName(folder) + ", a folder of the pictures' sources"});
  }
  for (const auto& [path, shown] : others) {
    FileFacts facts;
    if (!path.empty() && files.LookThrough(path, &facts).ok() && previews.SameFileAs(facts)) {
      return Status::NotRegularFile(PrintableName(places.previews) + " is " + shown +
                                    ": previews are not written over the files there; make " +
                                    kPreviewFolder + " a folder of its own");
    }
  }
  return Status::Ok();
}

// The order of BMPDATA.BIN's bytes, from the mark beside the pair
// (byte_order.h): low first where there is none; Inconsistent for a mark
// that is not one.
Status PairByteOrder(FileSystem& files, const std::string& pair, ByteOrder* order) {
  *order = ByteOrder::kLowFirst;
  const std::string path = JoinPath(pair, kByteOrderMarkName);
  File file;
  FileFacts facts;
  if (Status opened = files.OpenForReading(path, &file, &facts); !opened.ok()) {
    return opened.IsNotFound() ? Status::Ok() : opened;
  }
  std::string text;
  if (Status read = ReadHead(files, file, 64, &text); !read.ok()) return read;
  return ReadByteOrderMark(text, path, order);
}

// A small text file beside the pair, whole; empty where there is none.
std::string SmallText(FileSystem& files, const std::string& path) {
  constexpr uint64_t kMostBytes = 1 << 20;
  File file;
  FileFacts facts;
  std::string text;
  if (!files.OpenForReading(path, &file, &facts).ok() ||
      !ReadHead(files, file, kMostBytes, &text).ok()) {
    return std::string();
  }
  return text;
}

// The pictures' names by number, from the names.txt beside the pair (as
// rgb565pack and the page write it), else from BMP_FILE/names.txt; empty
// where there is none.
std::vector<std::string> PictureNames(FileSystem& files, const Places& places) {
  for (const std::string& path : {JoinPath(places.pair, kNamesTextName),
                                  InFolder(places.beside, kPictureFolder, kNamesTextName)}) {
    File file;
    FileFacts facts;
    if (!files.OpenForReading(path, &file, &facts).ok()) continue;
    return NamesFromText(SmallText(files, path), kMostEntries);
  }
  return std::vector<std::string>(kMostEntries);
}

// The sources that sources.txt beside the pair records, with the path of
// each as this run reaches it; false where it records none (a numbered
// series: BMP_FILE/NNN.bmp), or more pictures than the pair holds.
bool RecordedSources(FileSystem& files, const Places& places, size_t count,
                     std::vector<SourceRecord>* records) {
  const std::string text = SmallText(files, JoinPath(places.pair, kSourcesName));
  if (!SourcesFromText(text, kMostEntries, records)) return false;
  for (size_t number = count; number < records->size(); ++number) {
    if (!(*records)[number].path.empty()) return false;  // another pair's
  }
  records->resize(count);
  for (SourceRecord& record : *records) {
    if (!record.path.empty() && !IsAbsolutePath(record.path)) {
      record.path = JoinPath(places.pair, record.path);
    }
  }
  return true;
}

// `way` as a link in the page: each byte that a URL's path may not hold as
// it is, %XX.
std::string LinkTo(const std::string& way) {
  std::string link;
  for (const char c : way) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') ||
                       std::string("-._~/!$&'()*+,;=:@").find(c) != std::string::npos;
    if (plain && c != '\'' && c != '&') {
      link += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      link += escaped;
    }
  }
  return link;
}

// Whether the source picture at `path` is there, and how it differs from the
// layout rgb565pack reads; only its first 54 bytes are read.
bool LookAtSource(FileSystem& files, const std::string& path, std::string* differences) {
  File file;
  FileFacts facts;
  if (!files.OpenForReading(path, &file, &facts).ok()) return false;
  uint8_t header[kPixelArrayStart] = {};
  size_t got = 0;
  if (!files.ReadAt(file, 0, header, sizeof header, &got).ok()) return false;
  *differences = DescribeLayoutDifferences(header, facts.length);
  return true;
}

// What the card says of picture `number`'s source, and the way from the
// previews to it.
void DescribeSource(FileSystem& files, const Places& places, const std::string& previews_plain,
                    const std::string& current, const std::vector<SourceRecord>& recorded,
                    unsigned number, ContactSheetCard* card) {
  std::string path;
  if (recorded.empty()) {
    path = InFolder(places.beside, kPictureFolder, PictureName(number));
    card->source_label = std::string(kPictureFolder) + "/" + PictureName(number);
    if (!LookAtSource(files, path, &card->source_differences)) return;
    card->source = ContactSheetCard::Source::kAsPacked;
  } else {
    const SourceRecord& record = recorded[number];
    if (record.path.empty()) return;
    path = record.path;
    card->source_label = RelativeWay(current, PlainAbsolutePath(current, path));
    FileFacts facts;
    if (!files.LookThrough(path, &facts).ok() || facts.kind == FileFacts::Kind::kMissing) {
      card->source = ContactSheetCard::Source::kMissing;
      return;
    }
    card->source = record.Unchanged(facts) ? ContactSheetCard::Source::kAsPacked
                                           : ContactSheetCard::Source::kChanged;
  }
  const std::string way = RelativeWay(previews_plain, PlainAbsolutePath(current, path));
  const bool drive = way.size() > 1 && way[1] == ':';
  card->source_link = (drive ? "file:///" : "") + LinkTo(way);
}

// One preview per checked picture, and the cards of the contact sheet.
Status WritePreviews(FileSystem& files, const DataFile& pixel_data,
                     const std::vector<TableEntry>& entries, const Places& places, ByteOrder order,
                     const InterruptFlag* interrupt, std::FILE* out, std::FILE* err,
                     std::vector<ContactSheetCard>* cards) {
  const std::string& preview_folder = places.previews;
  std::vector<SourceRecord> recorded;
  std::vector<std::string> source_folders;
  if (RecordedSources(files, places, entries.size(), &recorded)) {
    for (const SourceRecord& record : recorded) {
      if (record.path.empty()) continue;
      const std::string folder = FolderOf(record.path);
      if (std::find(source_folders.begin(), source_folders.end(), folder) == source_folders.end()) {
        source_folders.push_back(folder);
      }
    }
  } else {
    recorded.clear();
  }
  if (Status followable = FollowablePreviewFolder(files, preview_folder); !followable.ok()) {
    return followable;
  }
  if (Status made = files.MakeFolder(preview_folder); !made.ok()) return made;
  if (Status checked = CheckPreviewFolder(files, places, source_folders); !checked.ok()) {
    return checked;
  }
  if (Status own = RefuseForeignFiles(files, preview_folder, entries.size()); !own.ok()) {
    return own;
  }
  // One run at a time writes previews here: a second waits, until the other
  // is done or the user stops it. The lock is the folder's, held for the
  // whole run; no preview takes one of its own.
  File lock;
  std::string note;
  const Status locked = LockFolder(
      files, preview_folder,
      [&](const LockWait& wait) {
        if (wait.first) {
          std::fprintf(err, "rgb565unpack: waiting for another rgb565unpack writing %s\n",
                       PrintableName(wait.folder).c_str());
        }
        if (!wait.holders.empty()) std::fprintf(err, "rgb565unpack: %s\n", wait.holders.c_str());
        return interrupt != nullptr ? interrupt->Check() : Status::Ok();
      },
      &lock, &note);
  if (!note.empty()) std::fprintf(err, "rgb565unpack: note: %s\n", note.c_str());
  if (!locked.ok()) return locked;
  if (Status cleared = ClearPreviewFolder(files, preview_folder, entries.size()); !cleared.ok()) {
    return cleared;
  }
  std::string current;
  (void)files.CurrentFolder(&current);
  const std::string previews_plain = PlainAbsolutePath(current, preview_folder);
  PreviewBmpWriter preview(files);
  preview.SetByteOrder(order);
  size_t written_count = 0;
  const std::vector<std::string> names = PictureNames(files, places);
  for (const TableEntry& entry : entries) {
    const std::string name = PictureName(entry.number);
    ContactSheetCard card;
    card.entry = entry;
    card.name = names[entry.number];
    card.sources_recorded = !recorded.empty();
    const Status written =
        preview.Write(pixel_data.file(), entry, JoinPath(preview_folder, name), interrupt);
    if (written.IsTooLarge()) {
      std::fprintf(err, "rgb565unpack: %s\n", written.message().c_str());
      card.preview_too_large = true;
      (void)files.Remove(JoinPath(preview_folder, name));  // no older preview stands in
    } else if (!written.ok()) {
      return written;
    } else {
      ++written_count;
    }
    DescribeSource(files, places, previews_plain, current, recorded, entry.number, &card);
    cards->push_back(card);
  }
  std::fprintf(out, "%s previews written to %s\n", std::to_string(written_count).c_str(),
               PrintableName(preview_folder).c_str());
  return Status::Ok();
}

Status WriteContactSheet(FileSystem& files, const std::vector<ContactSheetCard>& cards,
                         uint64_t pixel_bytes, const Places& places, std::FILE* out) {
  const std::string sheet_path = JoinPath(places.previews, kContactSheetName);
  const std::string html = ContactSheetHtml(cards, pixel_bytes);
  OutputFile output(64 * 1024, files);
  output.WriteAsView();  // made again from the previews at will
  if (Status opened = output.Open(sheet_path, OutputFile::Mode::kReplace); !opened.ok()) {
    return opened;
  }
  (void)output.Write(reinterpret_cast<const uint8_t*>(html.data()), html.size());
  if (Status closed = output.Close(); !closed.ok()) return closed;  // Close gives any write's
  std::fprintf(out, "contact sheet: %s\n", PrintableName(sheet_path).c_str());
  return Status::Ok();
}

Status Unpack(FileSystem& files, const UnpackOptions& options, const InterruptFlag* interrupt,
              std::FILE* out, std::FILE* err) {
  Places places;
  if (Status found = FindPair(files, options, &places); !found.ok()) return found;
  const std::string table_path = JoinPath(places.pair, kTableName);
  const std::string pixel_data_path = JoinPath(places.pair, kPixelDataName);
  // A pair in the middle of a replace may be mixed, whatever its lengths say.
  RecordInFolder record;
  if (Status looked = InterruptedCommit(files, {table_path, pixel_data_path}, &record);
      !looked.ok()) {
    return looked;
  }
  if (!record.path.empty() && record.doubt.empty()) {
    return Status::Inconsistent(
        PrintableName(table_path) + " and " + kPixelDataName +
        " are in the middle of a replace: rgb565pack is replacing them, or was stopped while it "
        "did (" +
        PrintableName(record.path) +
        " is there); run rgb565pack again, which finishes the replace");
  }
  if (!record.path.empty()) {
    return Status::Inconsistent(
        PrintableName(table_path) + " and " + kPixelDataName +
        " may be mixed: " + UntrustedRecord(record) +
        (record.is_folder
             ? "; remove it, after a look at what it holds, then run rgb565pack again"
             : "; run rgb565pack again, which writes both files anew and replaces the record, or "
               "check the pair and remove the record"));
  }
  DataFile table(files), pixel_data(files);
  if (Status opened = table.Open(table_path); !opened.ok()) return opened;
  if (Status opened = pixel_data.Open(pixel_data_path); !opened.ok()) return opened;
  std::vector<TableEntry> entries;
  uint64_t pixel_bytes = 0;
  if (Status checked = Check(table, pixel_data, out, &entries, &pixel_bytes); !checked.ok()) {
    return checked;
  }
  if (Status same = StillAsChecked(table, pixel_data, entries); !same.ok()) return same;
  ByteOrder order = ByteOrder::kLowFirst;
  if (Status read = PairByteOrder(files, places.pair, &order); !read.ok()) return read;
  std::fprintf(out, "%s pictures, %s bytes of pixel data: TABLE.BIN and BMPDATA.BIN agree\n",
               std::to_string(entries.size()).c_str(), std::to_string(pixel_bytes).c_str());
  if (order == ByteOrder::kHighFirst) {
    std::fprintf(out, "pixels high byte first, as %s says\n",
                 PrintableName(JoinPath(places.pair, kByteOrderMarkName)).c_str());
  }
  for (const TableEntry& entry : entries) {
    if (entry.offset + PixelDataBytes(entry) > kMost32BitBytes) {
      char picture[16];
      std::snprintf(picture, sizeof picture, "picture %03u", unsigned{entry.number});
      std::fprintf(err, "rgb565unpack: %s\n", PastFourGibibytesWarning(picture).c_str());
      break;
    }
  }
  if (options.check_only) return Status::Ok();

  std::vector<ContactSheetCard> cards;
  const Status written =
      WritePreviews(files, pixel_data, entries, places, order, interrupt, out, err, &cards);
  if (written.IsInterrupted()) return written;
  // The page says that the files agree: only when the previews came from the
  // very files that were checked. A preview that found BMPDATA.BIN too short
  // had found it changed.
  if (Status same = StillAsChecked(table, pixel_data, entries); !same.ok()) return same;
  if (!written.ok()) return written;
  return WriteContactSheet(files, cards, pixel_bytes, places, out);
}

}  // namespace

int RunUnpack(const std::string& dir, bool check_only, std::FILE* out, std::FILE* err,
              FileSystem& files, const InterruptFlag* interrupt) {
  UnpackOptions options;
  options.folder = dir;
  options.check_only = check_only;
  return RunUnpack(options, out, err, files, interrupt);
}

int RunUnpack(const UnpackOptions& options, std::FILE* out, std::FILE* err, FileSystem& files,
              const InterruptFlag* interrupt) {
  Status status;
  try {
    status = Unpack(files, options, interrupt, out, err);
  } catch (const std::bad_alloc&) {
    status = Status::IoError("out of memory");
  }
  if (status.ok()) status = FlushStream(out, "standard output");
  if (status.ok()) return kUnpackConsistent;
  std::fprintf(err, "rgb565unpack: %s\n", status.message().c_str());
  return status.IsInconsistent() ? kUnpackInconsistent : kUnpackFailed;
}

}  // namespace rgb565pack
