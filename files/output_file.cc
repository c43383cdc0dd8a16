#include "files/output_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <utility>

#include "files/path.h"
#include "files/printable_name.h"

namespace rgb565pack {
namespace {

constexpr char kRandomCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kRandomLength = 6;
constexpr int kMostLinks = 40;  // as the system's own limit on links in a path

// Follows `path` through symbolic links to the file they end at (which may be
// missing), and gives that file's facts.
Status FinalTarget(FileSystem& files, std::string path, std::string* target, FileFacts* facts) {
  for (int links = 0;; ++links) {
    if (Status looked = files.Look(path, facts); !looked.ok()) return looked;
    if (facts->kind != FileFacts::Kind::kLink) break;
    if (links == kMostLinks) {
      return Status::CannotOpen("cannot open " + PrintableName(path) + ": too many links");
    }
    std::string link;
    if (Status read = files.ReadLink(path, &link); !read.ok()) return read;
    // A relative link is read from the link's own folder.
    path = IsAbsolutePath(link) ? link : JoinPath(FolderOf(path), link);
  }
  *target = path;
  return Status::Ok();
}

// Removes the regular file `path` when it was last changed before `before` and
// no run has it open; anything else there is left alone, and so is what cannot
// be looked at.
void RemoveIfStale(FileSystem& files, const std::string& path, int64_t before) {
  FileFacts facts;
  bool in_use = true;
  if (files.Look(path, &facts).ok() && facts.kind == FileFacts::Kind::kRegular &&
      facts.changed < before && files.InUse(path, &in_use).ok() && !in_use) {
    (void)files.Remove(path);
  }
}

}  // namespace

std::string TemporaryNameFor(const std::string& name, std::mt19937_64& random) {
  std::uniform_int_distribution<size_t> pick(0, sizeof kRandomCharacters - 2);
  std::string temporary = "." + name + ".";
  for (size_t i = 0; i < kRandomLength; ++i) temporary += kRandomCharacters[pick(random)];
  return temporary;
}

bool IsTemporaryName(const std::string& candidate, const std::string& name) {
  const size_t tail = kRandomLength + 1;  // ".XXXXXX"
  if (candidate.size() < 2 + tail || candidate[0] != '.' ||
      candidate[candidate.size() - tail] != '.') {
    return false;
  }
  const bool random_tail =
      std::all_of(candidate.end() - kRandomLength, candidate.end(),
                  [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
  const std::string stem = candidate.substr(1, candidate.size() - 1 - tail);
  return random_tail && (name.empty() ? !stem.empty() : stem == name);
}

void RemoveStaleTemporaries(FileSystem& files, const std::string& folder,
                            const std::vector<std::string>& names, int64_t before) {
  std::vector<std::string> listing;
  // A folder that cannot be listed cannot be written in either: creating the
  // new file names the reason.
  if (!files.ListFolder(folder, &listing).ok()) return;
  for (const std::string& candidate : listing) {
    const bool ours = names.empty() ? IsTemporaryName(candidate)
                                    : std::any_of(names.begin(), names.end(), [&](auto& name) {
                                        return IsTemporaryName(candidate, name);
                                      });
    if (ours) RemoveIfStale(files, JoinPath(folder, candidate), before);
  }
}

OutputFile::OutputFile(size_t buffer_bytes, FileSystem& files)
    : files_(files),
      buffer_(new uint8_t[buffer_bytes]),
      capacity_(buffer_bytes),
      random_(std::random_device()()) {}

OutputFile::~OutputFile() { Abandon(); }

Status OutputFile::Open(const std::string& path, Mode mode, int64_t stale_before) {
  Abandon();
  mode_ = mode;
  status_ = Status::Ok();
  used_ = 0;
  written_ = 0;
  target_ = written_path_ = path;
  target_facts_ = FileFacts();
  if (mode == Mode::kWriteOver) {
    Fail(files_.OpenToWriteOver(path, &file_));
  } else {
    Fail(OpenToReplace(path, stale_before));
  }
  return status_;
}

Status OutputFile::OpenToReplace(const std::string& path, int64_t stale_before) {
  if (mode_ == Mode::kReplaceLinkTarget) {
    if (Status found = FinalTarget(files_, path, &target_, &target_facts_); !found.ok()) {
      return found;
    }
  } else {
    if (Status looked = files_.Look(path, &target_facts_); !looked.ok()) return looked;
    // A link is replaced like a missing file: nothing of it carries over.
    if (target_facts_.kind == FileFacts::Kind::kLink) target_facts_ = FileFacts();
  }
  const FileFacts::Kind kind = target_facts_.kind;
  if (kind != FileFacts::Kind::kRegular && kind != FileFacts::Kind::kMissing) {
    return NotRegularFileAt(target_, target_facts_);
  }
  if (stale_before != 0) {
    RemoveStaleTemporaries(files_, FolderOf(target_), {NameOf(target_)}, stale_before);
  }
  written_path_ = JoinPath(FolderOf(target_), TemporaryNameFor(NameOf(target_), random_));
  if (Status created = files_.CreateNew(written_path_, &file_); !created.ok()) {
    // Name the file the user knows, not the new file's random name.
    return created.WithMessage("cannot open " + PrintableName(path) + ": " + created.reason());
  }
  unpublished_ = true;
  file_ = File(file_.Release(), target_);  // messages name the file the user knows
  if (kind == FileFacts::Kind::kRegular) {
    return files_.SetPermissions(file_, target_facts_.permissions);
  }
  return Status::Ok();
}

Status OutputFile::EmptyNow() {
  if (file_.is_open() && status_.ok()) Fail(files_.CutTo(file_, 0));
  return status_;
}

Status OutputFile::Write(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    size_t room = 0;
    uint8_t* destination = Reserve(count, &room);
    if (destination == nullptr) break;
    std::memcpy(destination, bytes, room);
    Commit(room);
    bytes += room;
    count -= room;
  }
  return status_;
}

uint8_t* OutputFile::Reserve(size_t wanted, size_t* room) {
  if (used_ == capacity_) Flush();
  if (!file_.is_open() || !status_.ok()) {
    *room = 0;
    return nullptr;
  }
  *room = wanted < capacity_ - used_ ? wanted : capacity_ - used_;
  return buffer_.get() + used_;
}

void OutputFile::Flush() {
  if (file_.is_open() && status_.ok() && used_ > 0) {
    Fail(files_.Write(file_, buffer_.get(), used_));
    written_ += used_;
  }
  used_ = 0;
}

Status OutputFile::Finish(bool sync) {
  if (!file_.is_open()) return status_;
  Flush();
  if (status_.ok() && mode_ == Mode::kWriteOver) Fail(files_.CutTo(file_, written_));
  if (status_.ok() && sync) Fail(files_.Sync(file_));
  Fail(files_.Close(&file_));
  return status_;
}

Status OutputFile::Publish() {
  if (status_.ok() && unpublished_) {
    Fail(files_.Rename(written_path_, target_));
    if (status_.ok()) unpublished_ = false;
  }
  return status_;
}

Status OutputFile::Close() {
  if (Finish().ok()) (void)Publish();
  if (!status_.ok()) Abandon();
  return status_;
}

void OutputFile::Abandon() {
  file_ = File();  // closes it, if open
  used_ = 0;
  if (unpublished_) (void)files_.Remove(written_path_);  // the failure already said why
  unpublished_ = false;
}

void OutputFile::Fail(Status status) {
  if (status_.ok()) status_ = std::move(status);
}

}  // namespace rgb565pack
