#include "files/replacement.h"

#include <algorithm>
#include <random>
#include <set>
#include <utility>

#include "files/path.h"
#include "files/printable_name.h"

namespace rgb565pack {
namespace {

// Removes the old file's second name, if it is a regular file: nothing is
// removed through a link.
void RemoveKeeper(FileSystem& files, const std::string& keeper) {
  FileFacts facts;
  if (!keeper.empty() && files.Look(keeper, &facts).ok() &&
      facts.kind == FileFacts::Kind::kRegular) {
    (void)files.Remove(keeper);
  }
}

std::string CommitId() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 16; ++i) id += kDigits[random() % 16];
  return id;
}

}  // namespace

Replacement::Replacement(FileSystem& files) : files_(files) {}

Replacement::~Replacement() { Abandon(); }

void Replacement::Add(OutputFile* file, const std::string& path) {
  entries_.push_back({file, path, ""});
}

void Replacement::AddRemoval(OutputFile* file, const std::string& path) {
  entries_.push_back({file, path, "", 0, true});
}

Status Replacement::Begin(const LockWaiting& waiting) {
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
  // Each folder once, in the order of their paths, however links spell them.
  folders_.clear();
  std::set<std::string> paths;
  for (const Entry& entry : entries_) paths.insert(FolderOf(entry.file->target()));
  for (const std::string& path : paths) (void)FolderFor(path);
  for (Entry& entry : entries_) entry.folder = FolderFor(FolderOf(entry.file->target()));
  std::vector<std::string> sorted;
  for (const Folder& folder : folders_) sorted.push_back(folder.path);
  if (Status locked = Lock(sorted, waiting); !locked.ok()) return locked;
  if (Status finished = FinishKilledCommits(); !finished.ok()) {
    Unlock();
    return finished;
  }
  for (size_t f = 0; f < folders_.size(); ++f) {
    std::vector<std::string> names = {kCommitRecordName};
    for (const Entry& entry : entries_) {
      if (entry.folder == f) names.push_back(NameOf(entry.file->target()));
    }
    RemoveStaleTemporaries(files_, folders_[f].path, names);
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

void Replacement::Leave(OutputFile* file) {
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    if (entry->file == file) {
      file->Abandon();
      entries_.erase(entry);
      return;
    }
  }
}

size_t Replacement::FolderFor(const std::string& path) {
  FileFacts facts;
  const bool known = files_.LookThrough(path, &facts).ok() && facts.inode != 0;
  for (size_t i = 0; i < folders_.size(); ++i) {
    if (folders_[i].path == path || (known && facts.SameFileAs(folders_[i].facts))) return i;
  }
  folders_.push_back({path, known ? facts : FileFacts()});
  return folders_.size() - 1;
}

Status Replacement::FinishKilledCommits() {
  std::vector<RecordInFolder> found(folders_.size());
  for (size_t f = 0; f < folders_.size(); ++f) {
    if (Status read = ReadCommitRecord(files_, folders_[f].path, &found[f]); !read.ok()) {
      return read;
    }
    if (found[f].is_folder) {
      // No commit can rename a file over a folder.
      return Status::CannotOpen(UntrustedRecord(found[f]) +
                                "; remove it, after a look at what it holds, then run again");
    }
  }
  // Of each record's commit, how many records this run holds, counted
  // before any is acted on.
  std::vector<size_t> parts_here(folders_.size());
  for (size_t f = 0; f < folders_.size(); ++f) {
    for (const RecordInFolder& other : found) {
      parts_here[f] +=
          !other.path.empty() && other.doubt.empty() && other.record.id == found[f].record.id;
    }
  }
  for (size_t f = 0; f < folders_.size(); ++f) {
    if (found[f].path.empty()) continue;
    if (found[f].doubt.empty()) {
      if (Status finished = FinishKilledCommit(f, &found[f], parts_here[f]); !finished.ok()) {
        return finished;
      }
    }
    if (!found[f].doubt.empty()) {
      folders_[f].untrusted = true;
      notes_.push_back(UntrustedRecord(found[f]) +
                       "; nothing it names was acted on, and this run, which writes the files "
                       "anew, replaces it as it commits");
    }
  }
  return Status::Ok();
}

// Finishes the commit that a killed run left in a folder: renames each new
// file still there over its file, then removes the record and the old files'
// second names. A commit that had not begun its renames, and whose other
// folders' records are not all here, is called off instead: the old files
// stay. Anything else leaves a doubt in `found`, and nothing is done.
Status Replacement::FinishKilledCommit(size_t f, RecordInFolder* found, size_t parts_here) {
  const std::string& folder = folders_[f].path;
  const CommitRecord& record = found->record;
  for (const CommitRecord::Entry& entry : record.entries) {
    // A removal is trusted only for a file that this run removes too (the
    // byte-order mark), never for one that it writes: a planted removal of
    // TABLE.BIN would otherwise lose the old one to a run that then fails.
    const bool removal = entry.fresh.empty();
    const bool same_here = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
      return e.folder == f && e.removal == removal && NameOf(e.file->target()) == entry.name;
    });
    if (!same_here) {
      found->doubt = "it names " + PrintableName(JoinPath(folder, entry.name)) +
                     (removal ? ", which is not a file that this run removes"
                              : ", which is not a file that this run replaces");
      return Status::Ok();
    }
  }
  const bool whole = parts_here == record.parts;
  const bool begun = found->done > 0;
  if (!whole && begun && found->waiting > 0) {
    found->doubt = "the records of the other folders of its replace are not there";
    return Status::Ok();
  }
  // Whole, the commit goes on; with records missing, it is called off where
  // it had not begun, and only its record is left where it had ended.
  const bool call_off = !whole && !begun;
  if (!call_off) {
    for (const CommitRecord::Entry& entry : record.entries) {
      FileFacts facts;
      if (entry.fresh.empty()) {  // a file the commit removes
        const std::string removed = JoinPath(folder, entry.name);
        if (Status looked = files_.Look(removed, &facts); !looked.ok()) return looked;
        if (facts.kind != FileFacts::Kind::kRegular) continue;  // removed already
        if (Status gone = files_.Remove(removed); !gone.ok()) {
          return gone.WithMessage("cannot finish the replace that a killed run left in " +
                                  PrintableName(folder) + ": " + gone.message());
        }
        continue;
      }
      const std::string fresh = JoinPath(folder, entry.fresh);
      if (Status looked = files_.Look(fresh, &facts); !looked.ok()) return looked;
      if (facts.kind != FileFacts::Kind::kRegular) continue;  // in place already
      if (Status renamed = files_.Rename(fresh, JoinPath(folder, entry.name)); !renamed.ok()) {
        return renamed.WithMessage("cannot finish the replace that a killed run left in " +
                                   PrintableName(folder) + ": " + renamed.message());
      }
    }
  }
  if (Status removed = files_.Remove(found->path); !removed.ok()) return removed;
  for (const CommitRecord::Entry& entry : record.entries) {
    RemoveKeeper(files_, entry.keeper.empty() ? "" : JoinPath(folder, entry.keeper));
  }
  notes_.push_back(call_off ? "called off the replace of the files in " + PrintableName(folder) +
                                  " that a killed run had not begun: the old files stay"
                   : found->waiting > 0
                       ? "finished the replace of the files in " + PrintableName(folder) +
                             " that a killed run had left half done"
                       : "removed the record of a replace in " + PrintableName(folder) +
                             " that a killed run had finished");
  return Status::Ok();
}

Status Replacement::Lock(const std::vector<std::string>& folders, const LockWaiting& waiting) {
  for (const std::string& folder : folders) {
    File lock;
    std::string note;
    const Status locked = LockFolder(files_, folder, waiting, &lock, &note);
    if (!note.empty()) notes_.push_back(note);
    if (!locked.ok()) {
      Unlock();
      // A missing folder or the machine's failure: name a file the user
      // knows, as its own creation would, the last added there (TABLE.BIN).
      // What is wrong with the lock itself names the lock.
      if (!locked.IsIoError() && !locked.IsNotFound()) return locked;
      for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        if (FolderOf(entry->file->target()) == folder) {
          return locked.WithMessage("cannot open " + PrintableName(entry->path) + ": " +
                                    locked.reason());
        }
      }
      return locked;
    }
    if (lock.is_open()) locks_.push_back(std::move(lock));
  }
  return Status::Ok();
}

void Replacement::Unlock() { locks_.clear(); }

Status Replacement::WriteRecords() {
  // A record in each folder that holds a file of the commit, and in each
  // that held a record not trusted, which this one replaces.
  std::vector<bool> wanted(folders_.size());
  // A file to remove that is not there takes no part.
  const auto recorded = [](const Entry& entry) {
    return !entry.removal || entry.file->target_facts().kind != FileFacts::Kind::kMissing;
  };
  for (const Entry& entry : entries_)
    wanted[entry.folder] = wanted[entry.folder] || recorded(entry);
  for (size_t f = 0; f < folders_.size(); ++f) wanted[f] = wanted[f] || folders_[f].untrusted;
  std::mt19937_64 random(std::random_device{}());
  CommitRecord record;
  record.id = CommitId();
  record.parts = static_cast<size_t>(std::count(wanted.begin(), wanted.end(), true));
  for (size_t f = 0; f < folders_.size(); ++f) {
    if (!wanted[f]) continue;
    record.entries.clear();
    for (const Entry& entry : entries_) {
      if (entry.folder != f || !recorded(entry)) continue;
      if (entry.removal) {
        record.entries.push_back({NameOf(entry.file->target()), "",
                                  entry.keeper.empty() ? "" : NameOf(entry.keeper), 0, 0});
        continue;
      }
      FileFacts facts;
      if (Status looked = files_.Look(entry.file->temporary(), &facts); !looked.ok()) {
        return looked;
      }
      record.entries.push_back({NameOf(entry.file->target()), NameOf(entry.file->temporary()),
                                entry.keeper.empty() ? "" : NameOf(entry.keeper), facts.length,
                                facts.changed});
    }
    const std::string text = CommitRecordText(record);
    // Written beside, then renamed over whatever has the name: a record not
    // trusted, a link or a FIFO there is replaced, never written through.
    const std::string path = JoinPath(folders_[f].path, kCommitRecordName);
    const std::string fresh =
        JoinPath(folders_[f].path, TemporaryNameFor(kCommitRecordName, random));
    File file;
    if (Status created = files_.CreateNew(fresh, &file); !created.ok()) return created;
    Status written = files_.Write(file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (written.ok()) written = files_.StartWriteback(file);
    if (const Status closed = files_.Close(&file); written.ok()) written = closed;
    if (written.ok()) written = files_.Rename(fresh, path);
    if (!written.ok()) {
      (void)files_.Remove(fresh);
      return written;
    }
    folders_[f].recorded = true;
  }
  return Status::Ok();
}

Status Replacement::RemoveRecords(bool all) {
  Status first;
  for (Folder& folder : folders_) {
    if (!folder.recorded || (folder.untrusted && !all)) continue;
    const Status removed = files_.Remove(JoinPath(folder.path, kCommitRecordName));
    if (removed.ok()) {
      folder.recorded = false;
    } else if (first.ok()) {
      first = removed;
    }
  }
  return first;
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
  if (Status recorded = WriteRecords(); !recorded.ok()) {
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
    file.MarkPublished();
  }
  const Status removed = RemoveRecords(true);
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
  // The old files are back; a record that replaced one not trusted stays, as
  // the doubt about them does.
  if (now_new.empty() && RemoveRecords(false).ok()) return Status::Ok();
  // Mixed: the record stays, and so do the new files not yet in place, so
  // that the next run finishes the commit.
  left_mixed_ = true;
  for (size_t i = renamed; i < entries_.size(); ++i) entries_[i].file->MarkPublished();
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
  (void)RemoveRecords(false);
  Unlock();
}

Status InterruptedCommit(FileSystem& files, const std::vector<std::string>& paths,
                         RecordInFolder* found) {
  *found = RecordInFolder();
  for (const std::string& path : paths) {
    std::string target;
    FileFacts facts;
    if (Status resolved = FinalTarget(files, path, &target, &facts); !resolved.ok()) {
      return resolved;
    }
    if (Status read = ReadCommitRecord(files, FolderOf(target), found); !read.ok()) return read;
    if (!found->path.empty()) return Status::Ok();
  }
  return Status::Ok();
}

}  // namespace rgb565pack
