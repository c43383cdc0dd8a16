/*
 * Hands a file's bytes to a decoder in order, from three sources: the bytes given at construction,
 * a block buffer, and, for large reads, the file straight into the caller's memory. position_ is
 * the next byte to hand out and block_start_ to block_end_ what the block still holds; they must
 * advance together, because an empty block is refilled from position_. A failure stays in
 * failure_, stops further reading, and comes first when Stopped picks a status.
 */
#include "picture_input/picture_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "files/printable_name.h"
#include "picture_input/picture_ends.h"
#include "picture_input/picture_reader.h"

namespace rgb565pack {

// name_ is built from file_, not from the parameter, which has been moved from by then; this
// relies on file_ being declared before name_.
PictureFile::PictureFile(FileSystem& files, File file, uint64_t length, const PictureHeader& header,
                         std::string colour_note, std::vector<uint8_t> first_bytes)
    : files_(files),
      file_(std::move(file)),
      name_(PrintableName(file_.path())),
      length_(length),
      header_(header),
      colour_note_(std::move(colour_note)),
      first_bytes_(std::move(first_bytes)),
      block_(new (std::nothrow) uint8_t[kBlockBytes]) {
  // With failure_ set here, Read returns false before it could touch the null block.
  if (!block_) failure_ = Status::IoError("cannot read " + name_ + ": out of memory");
}

bool PictureFile::Read(uint8_t* bytes, size_t count, size_t* got) {
  *got = 0;
  // A read that stops exactly on the last byte leaves at_end_ false; a later one that gets nothing
  // sets it.
  while (*got < count && failure_.ok() && !at_end_) {
    if (block_start_ == block_end_ && position_ < first_bytes_.size()) {  // read already
      // With 1024 first bytes and position 1000, a request for 100 takes 24 here and the other 76
      // from the file.
      const size_t taken =
          std::min(count - *got, first_bytes_.size() - static_cast<size_t>(position_));
      std::memcpy(bytes + *got, first_bytes_.data() + position_, taken);
      *got += taken;
      position_ += taken;
      continue;
    }
    if (block_start_ == block_end_) {
      // Large reads go straight to the caller's buffer; small ones through the block.
      const bool direct = count - *got >= kBlockBytes;
      uint8_t* into = direct ? bytes + *got : block_.get();
      // A block asks for no more than the file held when it was opened, so
      // that a small file takes one read and not a second that finds its end;
      // past that length (a file that grew) a block asks for a whole block.
      const uint64_t left = length_ - std::min(position_, length_);
      const size_t asked =
          direct ? count - *got : (left == 0 ? kBlockBytes : std::min<uint64_t>(left, kBlockBytes));
      size_t read = 0;
      try {
        failure_ = files_.ReadAt(file_, position_, into, asked, &read);
      } catch (const std::bad_alloc&) {
        failure_ = Status::IoError("cannot read " + name_ + ": out of memory");
      }
      if (!failure_.ok()) return false;
      if (read == 0) {
        at_end_ = true;
        break;
      }
      if (direct) {
        *got += read;
        // The block stays empty, and a short read simply goes round again.
        position_ += read;
        continue;
      }
      // position_ stays put: block bytes count only when handed out below.
      block_start_ = 0;
      block_end_ = read;
    }
    const size_t taken = std::min(count - *got, block_end_ - block_start_);
    std::memcpy(bytes + *got, block_.get() + block_start_, taken);
    block_start_ += taken;
    *got += taken;
    position_ += taken;
  }
  return failure_.ok();
}

void PictureFile::Skip(uint64_t count) {
  // Buffered bytes are dropped first, so anything left to skip means the block is empty and the
  // next Read starts from the new position_.
  const uint64_t in_block = std::min<uint64_t>(count, block_end_ - block_start_);
  block_start_ += static_cast<size_t>(in_block);
  position_ += in_block;
  count -= in_block;
  if (count == 0) return;
  // Comparing with what is left, instead of adding first, cannot overflow. The max keeps position_
  // from moving back in a file that grew.
  if (count >= length_ - std::min(position_, length_)) {
    position_ = std::max(position_, length_);
    at_end_ = true;
    return;
  }
  position_ += count;
}

bool PictureFile::ReadRest(std::vector<uint8_t>* bytes) {
  const uint64_t rest = length_ - std::min(position_, length_);
  // Turned away before resize, which reports a size past the vector's limit with length_error, not
  // the bad_alloc caught below.
  if (rest > SIZE_MAX / 2) {
    failure_ = TooLarge();
    return false;
  }
  try {
    bytes->resize(static_cast<size_t>(rest));
  } catch (const std::bad_alloc&) {
    failure_ = TooLarge();
    return false;
  }
  size_t got = 0;
  if (!Read(bytes->data(), bytes->size(), &got)) return false;
  // Drops the zero-filled tail if the file turned out shorter than length_.
  bytes->resize(got);
  return true;
}

Status PictureFile::CutShort() const { return CutShortAt(name_, header_.format, length_); }

Status PictureFile::CutShort(const std::string& where) const {
  return Status::Inconsistent(name_ + " is cut short: " + where);
}

Status PictureFile::Corrupt(const std::string& words) const {
  return Status::Inconsistent(name_ + " is not a valid " +
                              std::string(PictureFormatName(header_.format)) + ": " + words);
}

Status PictureFile::TooLarge() const {
  return Status::TooLarge(name_ + " is too large to decode here: " + std::to_string(header_.width) +
                          " x " + std::to_string(header_.height));
}

Status PictureFile::Stopped(const LibraryStop& stop) const {
  // First, because a failed read can also look to the library like data that ran out.
  if (!failure_.ok()) return failure_;
  if (stop.ran_out) return CutShort();
  if (stop.ends_early != nullptr) return CutShort(stop.ends_early);
  return Corrupt(stop.words + " (" + stop.library + ")");
}

PictureReader::PictureReader(const PictureFile& file)
    : header_(file.header()), colour_note_(file.colour_note()) {}

}  // namespace rgb565pack
