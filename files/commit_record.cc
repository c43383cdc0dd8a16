/*
 * Turns a CommitRecord into text with zero bytes between its fields and back, and weighs a record
 * found in a folder against the files there. ReadCommitRecord looks at the record's name, opens
 * it, reads a bounded head of it and has Parse check its form; only then does it look at the files
 * named and count each as waiting or done. A failing system comes back as a Status, but a bad
 * record comes back as Ok with its reason in `doubt`, so callers must check both. CommitRecordText
 * and Parse must keep the same order of fields.
 */
#include "files/commit_record.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "files/output_file.h"
#include "files/path.h"
#include "files/printable_name.h"

namespace rgb565pack {
namespace {

// The record: this line, then fields each followed by a zero byte (no name
// can hold one): the commit's id, the number of its records, then for each
// file its name, its new file's name, the old file's second name (empty for
// none), the new file's length and modification time in decimal; then "end",
// so that a record cut short is told from a whole one. Version 1 held
// absolute paths, and is not trusted.
constexpr char kRecordHeader[] = "rgb565pack commit 2\n";
constexpr char kRecordEnd[] = "end";
constexpr size_t kFieldsPerEntry = 5;
constexpr uint64_t kMostRecordBytes = 1 << 20;
constexpr size_t kMostParts = 1000;

// Whether `name` names a file in the folder itself: not the folder, not its
// parent, nothing below or beside it, and no drive or stream (Windows).
bool IsPlainName(const std::string& name) {
  // The backslash and the colon are refused on every platform, though POSIX allows them in names:
  // "a:b" makes a record untrusted there too.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string::npos;
}

bool ReadNumber(const std::string& field, uint64_t* number) {
  // Nineteen digits reach at most 9999999999999999999, which is below 2^64, so the sum below
  // cannot overflow. A field refused midway leaves its first digits in `number`.
  if (field.empty() || field.size() > 19) return false;
  *number = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return false;
    *number = *number * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

// Reads `text` into `record`; gives why it is not trusted, or empty.
std::string Parse(const std::string& text, CommitRecord* record) {
  if (text.compare(0, sizeof kRecordHeader - 1, kRecordHeader) != 0) {
    // The first 18 characters stop just before the version number, so a record of another version
    // is told from a file of another kind.
    return text.compare(0, 18, "rgb565pack commit ") == 0
               ? "another version of rgb565pack wrote it"
               : "it is not a record that rgb565pack writes";
  }
  std::vector<std::string> fields;
  for (size_t at = sizeof kRecordHeader - 1; at < text.size();) {
    const size_t end = text.find('\0', at);
    if (end == std::string::npos) return "it is cut short";
    fields.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  // A whole record has 3 + 5n fields: the id, the number of parts, five for each file, and "end".
  // Two files make 13, and the loop below then starts entries at 2 and 7. The size is tested
  // first, since back() needs a field and size() - 3 would wrap below zero.
  if (fields.size() < 3 || fields.back() != kRecordEnd ||
      (fields.size() - 3) % kFieldsPerEntry != 0) {
    return "it is cut short";
  }
  uint64_t parts = 0;
  // isalnum is undefined for a negative char, hence the cast.
  if (fields[0].empty() || !std::all_of(fields[0].begin(), fields[0].end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
      })) {
    return "it is not a record that rgb565pack writes";
  }
  if (!ReadNumber(fields[1], &parts) || parts == 0 || parts > kMostParts) {
    return "it is not a record that rgb565pack writes";
  }
  record->id = fields[0];
  record->parts = static_cast<size_t>(parts);
  std::set<std::string> names;
  for (size_t i = 2; i + 1 < fields.size(); i += kFieldsPerEntry) {
    CommitRecord::Entry entry;
    entry.name = fields[i];
    entry.fresh = fields[i + 1];
    entry.keeper = fields[i + 2];
    uint64_t changed = 0;
    if (!IsPlainName(entry.name)) {
      return "it names " + PrintableName(entry.name) + ", which is not a file in its own folder";
    }
    if (!entry.fresh.empty() && !IsTemporaryName(entry.fresh, entry.name)) {
      return "it names " + PrintableName(entry.fresh) + " as the new file for " +
             PrintableName(entry.name) + ", which is not that file's mark";
    }
    // One name cannot stand for both the old file and the new one.
    if (!entry.keeper.empty() &&
        (!IsTemporaryName(entry.keeper, entry.name) || entry.keeper == entry.fresh)) {
      return "it names " + PrintableName(entry.keeper) + " as the old " +
             PrintableName(entry.name) + ", which is not that file's mark";
    }
    if (!ReadNumber(fields[i + 3], &entry.length) || !ReadNumber(fields[i + 4], &changed)) {
      return "it is not a record that rgb565pack writes";
    }
    entry.changed = static_cast<int64_t>(changed);
    if (!names.insert(entry.name).second) {
      return "it names " + PrintableName(entry.name) + " twice";
    }
    // Entries are kept as they pass, so a doubt about a later one leaves `record` partly filled.
    record->entries.push_back(std::move(entry));
  }
  if (record->entries.empty()) return "it names no file";
  return "";
}

}  // namespace

std::string CommitRecordText(const CommitRecord& record) {
  std::string text = kRecordHeader;
  const auto field = [&](const std::string& value) {
    text += value;
    text += '\0';
  };
  field(record.id);
  field(std::to_string(record.parts));
  for (const CommitRecord::Entry& entry : record.entries) {
    field(entry.name);
    field(entry.fresh);
    field(entry.keeper);
    field(std::to_string(entry.length));
    // A negative time is written as 0, because ReadNumber takes digits only and a minus sign would
    // make the whole record untrusted.
    field(std::to_string(entry.changed < 0 ? 0 : entry.changed));
  }
  field(kRecordEnd);
  return text;
}

Status ReadCommitRecord(FileSystem& files, const std::string& folder, RecordInFolder* found) {
  *found = RecordInFolder();
  const std::string path = JoinPath(folder, kCommitRecordName);
  if (Status looked = files.Look(path, &found->facts); !looked.ok()) return looked;
  if (found->facts.kind == FileFacts::Kind::kMissing) return Status::Ok();
  found->path = path;
  if (found->facts.kind != FileFacts::Kind::kRegular) {
    found->is_folder = found->facts.kind == FileFacts::Kind::kFolder;
    found->doubt =
        std::string("it is ") + found->facts.kind_name + ", not a file that rgb565pack " + "writes";
    return Status::Ok();
  }
  File file;
  FileFacts opened;
  if (Status open = files.OpenForReading(path, &file, &opened); !open.ok()) {
    // Only a failure of the machine is passed up. A refusal to open is a doubt about this record,
    // and any other status means that the name no longer holds the regular file that Look saw a
    // moment ago.
    if (open.IsIoError()) return open;
    found->doubt = open.IsCannotOpen() ? "it cannot be read (" + open.reason() + ")"
                                       : "it changed while it was read";
    return Status::Ok();
  }
  // What was opened is what was looked at, not a link put in its place.
  if (!opened.SameFileAs(found->facts) && found->facts.inode != 0) {
    found->doubt = "it changed while it was read";
    return Status::Ok();
  }
  if (opened.length > kMostRecordBytes) {
    found->doubt = "it is not a record that rgb565pack writes";
    return Status::Ok();
  }
  std::string text;
  // The limit is given again because the file may have grown since its length was checked.
  if (Status read = ReadHead(files, file, kMostRecordBytes, &text); !read.ok()) return read;
  found->doubt = Parse(text, &found->record);
  if (!found->doubt.empty()) return Status::Ok();
  // The loop stops at the first file that is neither waiting nor done, so the two counts add up to
  // the number of entries only where `doubt` stays empty.
  for (const CommitRecord::Entry& entry : found->record.entries) {
    if (entry.fresh.empty()) {  // a file that the commit removes
      FileFacts target;
      if (Status looked = files.Look(JoinPath(folder, entry.name), &target); !looked.ok()) {
        return looked;
      }
      if (target.kind == FileFacts::Kind::kRegular) {
        ++found->waiting;
      } else if (target.kind == FileFacts::Kind::kMissing) {
        ++found->done;
      } else {
        found->doubt = PrintableName(JoinPath(folder, entry.name)) + " is " +
                       std::string(target.kind_name) + ", not the file that it removes";
        return Status::Ok();
      }
      continue;
    }
    const std::string fresh_path = JoinPath(folder, entry.fresh);
    FileFacts fresh, target;
    if (Status looked = files.Look(fresh_path, &fresh); !looked.ok()) return looked;
    if (Status looked = files.Look(JoinPath(folder, entry.name), &target); !looked.ok()) {
      return looked;
    }
    // A new file still under its temporary name is known by its length alone; once it is gone, the
    // target must match in length and time. With 40 bytes and time 7 recorded, a target of 40
    // bytes at time 7 is done, but one at time 8 is a doubt.
    if (fresh.kind == FileFacts::Kind::kRegular && fresh.length == entry.length) {
      ++found->waiting;
    } else if (fresh.kind == FileFacts::Kind::kMissing &&
               target.kind == FileFacts::Kind::kRegular && target.length == entry.length &&
               target.changed == entry.changed) {
      ++found->done;
    } else if (fresh.kind == FileFacts::Kind::kMissing) {
      found->doubt = "the new " + PrintableName(entry.name) + " that it names is not there, and " +
                     PrintableName(entry.name) +
                     " is not it: a copy or a move of the folder during a replace may have "
                     "carried the record here";
      return Status::Ok();
    } else {
      found->doubt =
          PrintableName(fresh_path) +
          (fresh.kind == FileFacts::Kind::kRegular
               ? std::string(" is not the new file that it names: its length differs")
               : " is " + std::string(fresh.kind_name) + ", not the new file that it names");
      return Status::Ok();
    }
  }
  return Status::Ok();
}

std::string UntrustedRecord(const RecordInFolder& found) {
  return PrintableName(found.path) +
         " is a record of a replace that rgb565pack does not trust: " + found.doubt;
}

}  // namespace rgb565pack
