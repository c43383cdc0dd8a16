// A binary output file written through a fixed-size buffer. It remembers its
// first failure: once resolving, creating, writing, flushing or closing has
// failed, every later write is dropped and status() gives that failure, in the
// form "cannot write PATH: REASON" with the system's reason. Nothing here
// prints. It never creates a folder.
//
// Three ways to write a file:
// - kReplace: the bytes go to a new file beside the one they will replace,
//   named with the tool's mark (".NAME.rgb565pack-XXXXXX", a random part),
//   created only if nothing has that name (so nothing planted there is
//   written through). Publish() renames it over NAME; until then NAME is
//   untouched, and Abandon() (or the destructor) removes the new file,
//   leaving NAME as it was. A link at NAME is replaced, never followed. A
//   replaced file's permission bits are kept where the file system keeps any
//   (note() says so where it does not: FAT); a new file gets 0666 less the
//   umask. Hard links to the old file keep the old bytes.
// - kReplaceLinkTarget: the same, but a symbolic link at NAME stays one: the
//   new file is written beside the link's final target (a relative link is
//   read from its own folder) and renamed onto that target, as
//   `sed -i --follow-symlinks` does; a dangling link's target is created.
//   In a folder that other users may write, only the running user's links
//   and the folder owner's are followed (LinkTrust::kOwnersOnly below):
//   another's link there is refused before anything is created.
//   In both, a folder, FIFO, device or socket at NAME (or at the target) is
//   refused before anything is created.
// - kWriteOver, for the benchmark's I/O floor: the file itself is opened
//   (created when missing), written over from its start and cut to the written
//   length when it finishes.
//
// Several files replaced together, under a lock, go through a Replacement
// (replacement.h), which resolves them, creates them and renames them itself.
#ifndef RGB565PACK_FILES_OUTPUT_FILE_H_
#define RGB565PACK_FILES_OUTPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/status.h"

namespace rgb565pack {

class OutputFile {
 public:
  explicit OutputFile(size_t buffer_bytes, FileSystem& files = RealFileSystem());
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  enum class Mode { kReplace, kReplaceLinkTarget, kWriteOver };
  // Finds the file to write or replace, refusing what is not a regular file,
  // and creates nothing; then Create() makes the file that is written.
  Status Resolve(const std::string& path, Mode mode);
  Status Create();
  // Resolve() and Create().
  Status Open(const std::string& path, Mode mode);
  // Writes over `file`, opened already (FileSystem::OpenToRewrite), from its
  // start, as kWriteOver does: the caller has made sure that it is its own.
  Status WriteOverOpen(File file);

  // For a file that can be made again from others (rgb565unpack's previews)
  // and is written only under its folder's lock: Finish() asks the system for
  // no writeback, and the new file is not marked in use
  // (FileSystem::CreateNewUnmarked). Set before Open.
  void WriteAsView() { view_ = true; }

  // Empties a file opened kWriteOver now, rather than when it finishes.
  Status EmptyNow();

  Status Write(const uint8_t* bytes, size_t count);

  // From now on the buffer goes to the file at the offset it stands for
  // (FileSystem::WriteAt), so that other threads may write other parts of
  // the file at once, through the file(): call it before anything is
  // written. Skip(count) then leaves `count` bytes after what was written
  // to them.
  void WriteAtOffsets() { at_offsets_ = true; }
  Status Skip(uint64_t count);
  // The file being written, for WriteAt from other threads; and how many
  // bytes from its start are written or buffered (skipped ones too).
  const File& file() const { return file_; }
  uint64_t length() const { return written_ + used_; }

  // Hands out room for up to `wanted` bytes at the end of the buffer, flushing it
  // first when it is full; the caller fills some of it and marks what it filled.
  // Gives at least one byte of room, unless the file has failed (then nullptr).
  uint8_t* Reserve(size_t wanted, size_t* room);
  void MarkFilled(size_t count) { used_ += count; }

  // Flushes what is buffered (and, with `sync`, has the system put it on the
  // disk, else asks it to start, unless it is a view), cuts a kWriteOver file to what was written,
  // and closes. A new file is then complete under its temporary name.
  Status Finish(bool sync = false);
  // Renames a finished new file over the file it replaces.
  Status Publish();
  // Finish() and Publish().
  Status Close();

  // Closes without writing what is buffered, and removes the new file if it
  // was not published: the file it would replace is as it was.
  void Abandon();

  const Status& status() const { return status_; }
  // The file that will be written or replaced: the path given, or a link's
  // final target.
  const std::string& target() const { return target_; }
  // What was at the target when it was resolved (kind kMissing for none).
  const FileFacts& target_facts() const { return target_facts_; }
  // The new file, while it is not yet in the target's place.
  const std::string& temporary() const { return written_path_; }
  bool unpublished() const { return unpublished_; }
  // Marks the new file as renamed into place by someone else.
  void MarkPublished() { unpublished_ = false; }
  // What the user may want to know, not a failure: permission bits that this
  // file system could not keep; empty for nothing.
  const std::string& note() const { return note_; }

 private:
  void Flush();
  void Fail(Status status);

  FileSystem& files_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t capacity_;
  size_t used_ = 0;
  uint64_t written_ = 0;  // bytes handed to the file so far
  bool at_offsets_ = false;
  File file_;
  Mode mode_ = Mode::kWriteOver;
  std::string path_;    // as given
  std::string target_;  // the file to write, or to replace
  FileFacts target_facts_;
  std::string written_path_;  // the file being written: target_, or the new file beside it
  bool unpublished_ = false;  // a new file exists under written_path_
  bool view_ = false;         // WriteAsView()
  std::mt19937_64 random_;    // seeded by the system, for the new files' names
  std::string note_;
  Status status_;
};

// The new file's name for `name` (".NAME.rgb565pack-XXXXXX"), with a random
// part that nobody can predict.
std::string TemporaryNameFor(const std::string& name, std::mt19937_64& random);
// Whether `candidate` is exactly such a name: for `name`, or for any name
// when `name` is empty.
bool IsTemporaryName(const std::string& candidate, const std::string& name = "");
// Removes from `folder` what dead runs left: files named with the tool's
// mark (for any of `names`, or for any name when `names` is empty) that are
// regular files, the program's own user's, and open in no program
// (FileSystem::InUse). Only a run that holds the folder's lock (replacement.h)
// may call it: then no other run is alive there, and whatever their dates,
// such files are dead runs'. What cannot be listed or removed stays.
void RemoveStaleTemporaries(FileSystem& files, const std::string& folder,
                            const std::vector<std::string>& names = {});

// Which links FinalTarget follows.
// - kAny: every link, to read what it leads to.
// - kOwnersOnly: to write there. In a folder that users other than its owner
//   may write (its group's or everyone's write bit, sticky or not), a link is
//   followed only when the running user or the folder's owner owns it: the
//   rule of Linux's fs.protected_symlinks, there only for sticky folders that
//   everyone may write. So a link planted by another user never leads a run
//   to replace a file of the running user's. It holds for each link on the
//   way, and for the links at the last part of each one's folder (BMP_DATA,
//   an -o folder). A link that breaks it is refused as CannotOpen, naming the
//   link and the way out. Where owners are unknown (Windows) nothing is
//   refused.
enum class LinkTrust { kAny, kOwnersOnly };

// Follows `path` through symbolic links to the file they end at (which may be
// missing), and gives that file's facts.
Status FinalTarget(FileSystem& files, std::string path, std::string* target, FileFacts* facts,
                   LinkTrust trust = LinkTrust::kAny);

}  // namespace rgb565pack

#endif  // RGB565PACK_FILES_OUTPUT_FILE_H_
