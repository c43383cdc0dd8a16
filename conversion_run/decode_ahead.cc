#include "conversion_run/decode_ahead.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "files/printable_name.h"
#include "picture_input/picture_reader.h"

namespace rgb565pack {
namespace {

// How many pictures past the one being written may be started, whatever
// their size: enough to keep every worker busy.
constexpr size_t kMostAheadPerThread = 3;
// Prepared rows handed to a row callback at once: few calls, little memory.
constexpr size_t kBandBytes = 256 * 1024;

}  // namespace

DecodeAhead::DecodeAhead(FileSystem& files, std::vector<Picture> pictures,
                         const PicturePacker& packer, unsigned threads, size_t budget_bytes,
                         const InterruptFlag* interrupt, RowWriter row_writer)
    : files_(files),
      pictures_(std::move(pictures)),
      packer_(packer),
      budget_bytes_(budget_bytes),
      interrupt_(interrupt),
      row_writer_(std::move(row_writer)),
      ready_(pictures_.size()),
      done_(pictures_.size(), false) {
  most_ahead_ = kMostAheadPerThread * (threads == 0 ? 1 : threads);
  for (unsigned i = 0; i < (threads == 0 ? 1 : threads); ++i) {
    workers_.emplace_back([this] { Work(); });
  }
}

DecodeAhead::~DecodeAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

size_t DecodeAhead::Bytes(size_t index) const {
  return 3 * size_t{pictures_[index].width} * pictures_[index].height;
}

uint64_t DecodeAhead::WholeBytes(size_t index) const {
  return pictures_[index].head ? pictures_[index].head->whole.bytes : 0;
}

bool DecodeAhead::WholeFits(size_t index) const {
  return WholeBytes(index) == 0 || whole_bytes_ == 0 ||
         whole_bytes_ + WholeBytes(index) <= kMostWholeDecodeBytes;
}

bool DecodeAhead::Streamed(size_t index) const {
  return TooLargeToWait(pictures_[index].width, pictures_[index].height, budget_bytes_);
}

void DecodeAhead::Work() {
  std::vector<uint8_t> scratch;  // this worker's, for the row writer
  for (;;) {
    size_t index = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] {
        if (stopping_ || next_to_start_ == pictures_.size()) return true;
        if (next_to_start_ >= next_to_hand_ + most_ahead_) return false;
        if (Streamed(next_to_start_)) return !row_writer_ || WholeFits(next_to_start_);
        return (waiting_bytes_ == 0 || waiting_bytes_ + Bytes(next_to_start_) <= budget_bytes_) &&
               WholeFits(next_to_start_);
      });
      if (stopping_ || next_to_start_ == pictures_.size()) return;
      index = next_to_start_++;
      if (!Streamed(index)) waiting_bytes_ += Bytes(index);
      if (!Streamed(index) || row_writer_) whole_bytes_ += WholeBytes(index);
    }
    Ready ready;
    if (Streamed(index) && row_writer_) {
      ready.written = true;
      Decode(files_, pictures_[index], packer_, interrupt_, &ready,
             [&](const PreparedRows& rows) { return row_writer_(index, rows, &scratch); });
    } else if (Streamed(index)) {
      ready.streamed = true;
    } else {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!spare_rows_.empty()) {
          ready.rows = std::move(spare_rows_.back());
          spare_rows_.pop_back();
        }
      }
      Decode(files_, pictures_[index], packer_, interrupt_, &ready);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!ready.streamed) whole_bytes_ -= WholeBytes(index);  // taken above
      ready_[index] = std::move(ready);
      done_[index] = true;
    }
    changed_.notify_all();
  }
}

DecodeAhead::Ready DecodeAhead::Next() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return done_[next_to_hand_]; });
  Ready ready = std::move(ready_[next_to_hand_]);
  if (!ready.streamed && !ready.written) waiting_bytes_ -= Bytes(next_to_hand_);
  ++next_to_hand_;
  lock.unlock();
  changed_.notify_all();
  return ready;
}

void DecodeAhead::GiveBack(PreparedRows rows) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (spare_rows_.size() < most_ahead_) spare_rows_.push_back(std::move(rows));
}

void DecodeAhead::Stream(size_t index, Ready* ready,
                         const std::function<Status(const PreparedRows&)>& row_out) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return WholeFits(index); });
    whole_bytes_ += WholeBytes(index);
  }
  Decode(files_, pictures_[index], packer_, interrupt_, ready, row_out);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    whole_bytes_ -= WholeBytes(index);
  }
  changed_.notify_all();
}

void DecodeAhead::Decode(FileSystem& files, const Picture& picture, const PicturePacker& packer,
                         const InterruptFlag* interrupt, Ready* ready,
                         const std::function<Status(const PreparedRows&)>& row_out) {
  try {
    std::unique_ptr<PictureReader> reader;
    const Status opened = picture.head ? OpenPicture(files, picture.path, *picture.head, &reader)
                                       : OpenPicture(files, picture.path, &reader);
    if (!opened.ok()) {
      ready->status = opened;
      return;
    }
    const uint32_t width = reader->width(), height = reader->height();
    if (width != picture.width || height != picture.height) {
      ready->status = Status::Inconsistent(PrintableName(picture.path) +
                                           " changed while being read: run rgb565pack again");
      return;
    }
    std::vector<uint8_t> rgba(4 * size_t{width});
    PreparedRows band;  // for `row_out`
    const uint32_t band_rows =
        static_cast<uint32_t>(std::max<size_t>(1, kBandBytes / (3 * std::max<size_t>(width, 1))));
    // Rows given back keep their memory: it grows only where it must.
    if (!row_out) packer.StartRows(width, 0, &ready->rows);
    for (uint32_t y = 0; y < height; ++y) {
      if (interrupt != nullptr && interrupt->raised()) {
        ready->status = InterruptedBy(interrupt->signal());
        break;
      }
      if (Status read = reader->ReadRow(rgba.data()); !read.ok()) {
        ready->status = read;
        break;
      }
      if (!row_out) {
        packer.PrepareRow(rgba.data(), &ready->rows);
        continue;
      }
      if (y % band_rows == 0) packer.StartRows(width, y, &band);
      packer.PrepareRow(rgba.data(), &band);
      if (band.count() < band_rows && y + 1 < height) continue;
      if (Status written = row_out(band); !written.ok()) {
        ready->status = written;
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    ready->status = Status::IoError("out of memory decoding " + PrintableName(picture.path));
  }
  if (!ready->status.ok()) ready->rows = {};
}

}  // namespace rgb565pack
