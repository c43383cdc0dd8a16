// A picture file opened for a decoder: read from front to back through the
// FileSystem seam, in blocks, for the decoding libraries' read callbacks. Its
// first bytes may be given, as its head was read already: they are not read
// again.
// It never throws: a read that the file system refuses, or that runs out of
// memory, is kept as a Status, which the decoder returns in place of its own.
#ifndef RGB565PACK_PICTURE_INPUT_PICTURE_FILE_H_
#define RGB565PACK_PICTURE_INPUT_PICTURE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/status.h"
#include "picture_input/picture_header.h"

namespace rgb565pack {

class PictureFile {
 public:
  static constexpr size_t kBlockBytes = 64 * 1024;

  PictureFile(FileSystem& files, File file, uint64_t length, const PictureHeader& header,
              std::string colour_note, std::vector<uint8_t> first_bytes = {});
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  FileSystem& files() { return files_; }
  const std::string& path() const { return file_.path(); }
  // The path quoted for a message (PrintableName).
  const std::string& name() const { return name_; }
  uint64_t length() const { return length_; }
  uint64_t position() const { return position_; }
  const PictureHeader& header() const { return header_; }
  const std::string& colour_note() const { return colour_note_; }

  // Reads up to `count` bytes from where the file stands: `*got` is less than
  // `count` only at its end, after which at_end() is true. False when a read
  // failed (failure() says why); nothing more is read after that.
  bool Read(uint8_t* bytes, size_t count, size_t* got);
  // Moves on by `count` bytes, or to the end of the file.
  void Skip(uint64_t count);
  // The rest of the file, from where it stands; false as Read.
  bool ReadRest(std::vector<uint8_t>* bytes);
  bool at_end() const { return at_end_; }
  const Status& failure() const { return failure_; }

  // The statuses of a decoder: "NAME is cut short: its PNG data ends at byte
  // N" (or "...: WHERE", for data that stops early inside the file), "NAME is
  // not a valid PNG: WORDS", and "NAME is too large to decode here: W x H".
  Status CutShort() const;
  Status CutShort(const std::string& where) const;
  Status Corrupt(const std::string& words) const;
  Status TooLarge() const;

  // What stopped a decoding library, told in the same order for each: this
  // file's failure where a read failed; cut short where the library asked for
  // bytes past the file's end, or said that its data ends early inside the
  // file (`ends_early` says where); otherwise not valid, in the library's
  // words ("NAME is not a valid PNG: WORDS (libpng)").
  struct LibraryStop {
    const char* library;               // "libpng", as the words end
    bool ran_out = false;              // it asked for bytes past the file's end
    const char* ends_early = nullptr;  // where its data ends early, if it said so
    std::string words;                 // its own, for the rest
  };
  Status Stopped(const LibraryStop& stop) const;

 private:
  FileSystem& files_;
  File file_;
  std::string name_;
  uint64_t length_;
  PictureHeader header_;
  std::string colour_note_;
  std::vector<uint8_t> first_bytes_;  // the file's, read already
  std::unique_ptr<uint8_t[]> block_;
  size_t block_start_ = 0, block_end_ = 0;  // unread bytes of the block
  uint64_t position_ = 0;                   // of the next byte handed out
  bool at_end_ = false;
  Status failure_;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_PICTURE_FILE_H_
