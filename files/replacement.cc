#include "files/replacement.h"

#include <algorithm>
#include <random>
#include <set>
#include <utility>

#include "files/path.h"
#include "files/printable_name.h"

namespace rgb565pack {
namespace {

// The record: this line, then each file's new file (empty for a file to
// remove), target and the old file's second name (empty for none), each
// followed by a zero byte: no path can hold one. Paths are absolute, so that any run can finish the
// commit.
constexpr char kRecordHeader[] = "rgb565pack commit 1\n";
constexpr uint64_t kMostRecordBytes = 1 << 20;

// Locking that the file system cannot do (some network and FUSE file
// systems) is done without: the run goes on as runs did before locks.
bool NoLocksHere(int error) { return IsNotSupported(error) || error == ENOLCK; }

Status ReadWhole(FileSystem& files, const std::string& path, std::string* text, bool* there) {
  File file;
  FileFacts facts;
  *there = false;
  if (Status opened = files.OpenForReading(path, &file, &facts); !opened.ok()) {
    return opened.IsNotFound() ? Status::Ok() : opened;
  }
  *there = true;
  text->assign(std::min<uint64_t>(facts.length, kMostRecordBytes), '\0');
  size_t got = 0;
  Status read = files.ReadAt(file, 0, reinterpret_cast<uint8_t*>(text->data()), text->size(), &got);
  text->resize(got);
  return read;
}

// Finishes the commit that a killed run left in `folder`, if any: renames
// every new file still there over its target, removes the regular files that
// the commit removes, then removes the record and
// the old files' second names. A record that holds nothing readable (a power
// cut can leave it empty) is removed: the run that follows writes every file.
Status FinishKilledCommit(FileSystem& files, const std::string& folder, bool* finished) {
  *finished = false;
  const std::string record = JoinPath(folder, kCommitRecordName);
  std::string text;
  bool there = false;
  if (Status read = ReadWhole(files, record, &text, &there); !read.ok() || !there) return read;
  std::vector<std::string> fields;
  if (text.compare(0, sizeof kRecordHeader - 1, kRecordHeader) == 0) {
    for (size_t at = sizeof kRecordHeader - 1; at < text.size();) {
      const size_t end = text.find('\0', at);
      if (end == std::string::npos) break;
      fields.push_back(text.substr(at, end - at));
      at = end + 1;
    }
  }
  for (size_t i = 0; i + 2 < fields.size(); i += 3) {
    FileFacts facts;
    if (fields[i].empty()) {
      if (files.Look(fields[i + 1], &facts).ok() && facts.kind == FileFacts::Kind::kRegular) {
        (void)files.Remove(fields[i + 1]);
      }
      continue;
    }
    if (!files.Look(fields[i], &facts).ok() || facts.kind != FileFacts::Kind::kRegular) continue;
    if (Status renamed = files.Rename(fields[i], fields[i + 1]); !renamed.ok()) {
      return renamed.WithMessage("cannot finish the replace that a killed run left in " +
                                 PrintableName(folder) + ": " + renamed.message());
    }
  }
  if (Status removed = files.Remove(record); !removed.ok()) return removed;
  for (size_t i = 2; i < fields.size(); i += 3) {
    if (!fields[i].empty()) (void)files.Remove(fields[i]);
  }
  *finished = true;
  return Status::Ok();
}

}  // namespace

Replacement::Replacement(FileSystem& files) : files_(files) {}

Replacement::~Replacement() { Abandon(); }

void Replacement::Add(OutputFile* file, const std::string& path) {
  entries_.push_back({file, path, "", false});
}

void Replacement::AddRemoval(OutputFile* file, const std::string& path) {
  entries_.push_back({file, path, "", true});
}

Status Replacement::Begin(const std::function<void(const std::string&)>& waiting) {
  // The last added first: a folder that is missing is named by TABLE.BIN.
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    if (Status resolved = entry->file->Resolve(entry->path, OutputFile::Mode::kReplaceLinkTarget);
        !resolved.ok()) {
      return resolved;
    }
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      const OutputFile& a = *entries_[j].file;
      const OutputFile& b = *entries_[i].file;
      if (a.target() == b.target() || a.target_facts().SameFileAs(b.target_facts())) {
        return Status::CannotOpen(PrintableName(entries_[i].path) + " and " +
                                  PrintableName(entries_[j].path) +
                                  " are the same file: each must be a file of its own");
      }
    }
  }
  std::set<std::string> folders;
  for (const Entry& entry : entries_) folders.insert(FolderOf(entry.file->target()));
  const std::vector<std::string> sorted(folders.begin(), folders.end());
  if (Status locked = Lock(sorted, waiting); !locked.ok()) return locked;
  for (const std::string& folder : sorted) {
    bool finished = false;
    if (Status done = FinishKilledCommit(files_, folder, &finished); !done.ok()) {
      Unlock();
      return done;
    }
    if (finished) {
      notes_.push_back("finished the replace of the files in " + PrintableName(folder) +
                       " that a killed run had left half done");
    }
    std::vector<std::string> names = {kCommitRecordName};
    for (const Entry& entry : entries_) {
      if (FolderOf(entry.file->target()) == folder) names.push_back(NameOf(entry.file->target()));
    }
    RemoveStaleTemporaries(files_, folder, names);
  }
  for (Entry& entry : entries_) {
    if (entry.removal) continue;
    if (Status created = entry.file->Create(); !created.ok()) {
      Abandon();
      return created;
    }
    if (!entry.file->note().empty()) notes_.push_back(entry.file->note());
  }
  return Status::Ok();
}

Status Replacement::Lock(const std::vector<std::string>& folders,
                         const std::function<void(const std::string&)>& waiting) {
  for (const std::string& folder : folders) {
    const std::string path = JoinPath(folder, kLockName);
    File lock;
    bool busy = false;
    Status locked = files_.Lock(path, false, &lock, &busy);
    if (locked.ok() && busy) {
      if (waiting) waiting(folder);
      locked = files_.Lock(path, true, &lock, &busy);
    }
    if (!locked.ok() && NoLocksHere(locked.error_number())) continue;
    if (!locked.ok()) {
      Unlock();
      if (locked.IsCannotOpen()) {
        return locked.WithMessage("cannot create files in " + PrintableName(folder) + ": " +
                                  locked.reason());
      }
      // Name a file the user knows, as its own creation would: the last
      // added there (TABLE.BIN).
      for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        if (FolderOf(entry->file->target()) == folder) {
          return locked.WithMessage("cannot open " + PrintableName(entry->path) + ": " +
                                    locked.reason());
        }
      }
      return locked;
    }
    locks_.push_back(std::move(lock));
  }
  return Status::Ok();
}

void Replacement::Unlock() { locks_.clear(); }

Status Replacement::WriteRecord(const std::string& folder) {
  std::string here;
  const bool absolute = files_.CurrentFolder(&here).ok();
  const auto whole = [&](const std::string& path) {
    return path.empty() || !absolute || IsAbsolutePath(path) ? path : JoinPath(here, path);
  };
  std::string text = kRecordHeader;
  const std::string none;
  for (const Entry& entry : entries_) {
    for (const std::string* field :
         {entry.removal ? &none : &entry.file->temporary(), &entry.file->target(), &entry.keeper}) {
      text += whole(*field);
      text += '\0';
    }
  }
  OutputFile record(text.size() + 1, files_);
  if (Status opened = record.Open(JoinPath(folder, kCommitRecordName), OutputFile::Mode::kReplace);
      !opened.ok()) {
    return opened;
  }
  (void)record.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (Status closed = record.Close(); !closed.ok()) return closed;
  record_ = JoinPath(folder, kCommitRecordName);
  return Status::Ok();
}

Status Replacement::Commit(const std::function<Status()>& at_commit_point) {
  for (const Entry& entry : entries_) {
    if (entry.removal) continue;
    if (Status finished = entry.file->Finish(); !finished.ok()) {
      Abandon();
      return finished;
    }
  }
  if (at_commit_point) {
    if (Status go_on = at_commit_point(); !go_on.ok()) {
      Abandon();
      return go_on;
    }
  }
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (Entry& entry : entries_) {
    const OutputFile& file = *entry.file;
    if (file.target_facts().kind == FileFacts::Kind::kRegular) {
      entry.keeper =
          JoinPath(FolderOf(file.target()), TemporaryNameFor(NameOf(file.target()), random));
    }
  }
  if (Status recorded = WriteRecord(FolderOf(entries_.back().file->target())); !recorded.ok()) {
    Abandon();
    return recorded;
  }
  for (Entry& entry : entries_) {
    // Without hard links (FAT), the rename frees the old file as it goes.
    if (!entry.keeper.empty() && !files_.Link(entry.file->target(), entry.keeper).ok()) {
      entry.keeper.clear();
    }
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    OutputFile& file = *entries_[i].file;
    if (entries_[i].removal) {
      if (file.target_facts().kind == FileFacts::Kind::kMissing) continue;
      if (Status removed = files_.Remove(file.target()); !removed.ok() && !removed.IsNotFound()) {
        if (Status undone = Undo(i); !undone.ok()) return undone;
        Abandon();
        return removed;
      }
      continue;
    }
    if (Status renamed = files_.Rename(file.temporary(), file.target()); !renamed.ok()) {
      if (Status undone = Undo(i); !undone.ok()) return undone;
      Abandon();
      return renamed;
    }
    file.Published();
  }
  const Status removed = files_.Remove(record_);
  for (const Entry& entry : entries_) {
    if (!entry.keeper.empty()) (void)files_.Remove(entry.keeper);  // frees the old file
  }
  Unlock();
  if (!removed.ok()) {
    // The new files are all in place, but readers still see a replace under way.
    left_mixed_ = true;
    return removed.WithMessage("the new files are in place, but " + removed.message() +
                               ", the record of the replace: rgb565unpack --check refuses the "
                               "files until rgb565pack runs again and removes it");
  }
  record_.clear();
  return Status::Ok();
}

Status Replacement::Undo(size_t renamed) {
  // The files not renamed yet keep their old bytes: their second names go.
  for (size_t i = renamed; i < entries_.size(); ++i) {
    if (!entries_[i].keeper.empty()) (void)files_.Remove(entries_[i].keeper);
    entries_[i].keeper.clear();
  }
  std::string now_new;  // the files that stay new, for the message
  for (size_t i = 0; i < renamed; ++i) {
    Entry& entry = entries_[i];
    const std::string& target = entry.file->target();
    Status undone;
    if (!entry.keeper.empty()) {
      undone = files_.Rename(entry.keeper, target);
      if (undone.ok()) entry.keeper.clear();
    } else if (entry.removal && entry.file->target_facts().kind == FileFacts::Kind::kMissing) {
      continue;  // nothing was there, nothing was removed
    } else if (entry.file->target_facts().kind == FileFacts::Kind::kMissing) {
      undone = files_.Remove(target);
    } else {
      undone = Status::IoError("no second name");  // the old file is gone (FAT)
    }
    if (!undone.ok()) now_new += (now_new.empty() ? "" : ", ") + PrintableName(target);
  }
  if (now_new.empty() && files_.Remove(record_).ok()) {
    record_.clear();
    return Status::Ok();
  }
  // Mixed: the record stays, and so do the new files not yet in place, so
  // that the next run finishes the commit.
  left_mixed_ = true;
  for (size_t i = renamed; i < entries_.size(); ++i) entries_[i].file->Published();
  Unlock();
  return Status::IoError(
      "the replace stopped half done and could not be undone: " +
      (now_new.empty() ? std::string("the old files are back") : now_new + " new, the rest old") +
      "; rgb565unpack --check refuses these files until rgb565pack runs again in " +
      PrintableName(FolderOf(entries_.back().file->target())) + " and finishes the replace");
}

void Replacement::Abandon() {
  if (left_mixed_) return;  // what is left is the next run's to finish
  for (const Entry& entry : entries_) entry.file->Abandon();
  if (!record_.empty()) (void)files_.Remove(record_);
  record_.clear();
  Unlock();
}

Status InterruptedCommit(FileSystem& files, const std::string& path, std::string* record) {
  record->clear();
  std::string target;
  FileFacts facts;
  if (Status found = FinalTarget(files, path, &target, &facts); !found.ok()) return found;
  const std::string candidate = JoinPath(FolderOf(target), kCommitRecordName);
  if (Status looked = files.Look(candidate, &facts); !looked.ok()) return looked;
  if (facts.kind != FileFacts::Kind::kMissing) *record = candidate;
  return Status::Ok();
}

}  // namespace rgb565pack
