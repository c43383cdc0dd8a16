#include "conversion_run/decode_ahead.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "files/printable_name.h"
#include "picture_input/picture_reader.h"

namespace rgb565pack {
namespace {

// How many turns of work (a picture, or a batch of small ones) past the one
// being written may be started, whatever their size: enough to keep every
// worker busy.
constexpr size_t kMostAheadPerThread = 3;
// Small pictures are taken a batch at a time and handed out together: one
// turn of the lock and one wake-up for the batch, not for every picture (on
// 1000 icons of 64 x 64, waking the writer and a worker for each picture
// cost about 6 % of the CPU time on two cores). A batch holds at most this
// many prepared bytes (a few such pictures: little more memory waits), and
// at most this many pictures.
constexpr size_t kBatchBytes = 64 * 1024;
constexpr size_t kMostBatchPictures = 64;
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
    // Set under the mutex, so that a worker about to sleep cannot miss it. A picture being decoded
    // is still finished before the join.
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

bool DecodeAhead::MayStart(size_t index) const {
  if (Streamed(index)) return !row_writer_ || WholeFits(index);
  return (waiting_bytes_ == 0 || waiting_bytes_ + Bytes(index) <= budget_bytes_) &&
         WholeFits(index);
}

void DecodeAhead::Take(size_t index) {
  if (!Streamed(index)) waiting_bytes_ += Bytes(index);
  if (!Streamed(index) || row_writer_) whole_bytes_ += WholeBytes(index);
}

void DecodeAhead::Work() {
  std::vector<uint8_t> scratch;  // this worker's, for the row writer
  std::vector<Ready> batch;
  for (;;) {
    size_t first = 0, end = 0;  // the pictures of this turn
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] {
        if (stopping_ || next_to_start_ == pictures_.size()) return true;
        if (turn_ends_.size() >= most_ahead_) return false;
        return MayStart(next_to_start_);
      });
      if (stopping_ || next_to_start_ == pictures_.size()) return;
      first = next_to_start_;
      Take(next_to_start_++);
      // Small pictures after it join its batch while they fit.
      for (size_t bytes = Bytes(first);
           !Streamed(first) && next_to_start_ < pictures_.size() &&
           next_to_start_ - first < kMostBatchPictures && !Streamed(next_to_start_) &&
           bytes + Bytes(next_to_start_) <= kBatchBytes && MayStart(next_to_start_);) {
        bytes += Bytes(next_to_start_);
        Take(next_to_start_++);
      }
      end = next_to_start_;
      turn_ends_.push_back(end);
    }
    batch.assign(end - first, Ready());
    for (size_t index = first; index < end && !stopping_; ++index) {
      Ready& ready = batch[index - first];
      if (!Streamed(index)) {  // rows given back, taken as late as may be: more of them reused
        std::lock_guard<std::mutex> lock(mutex_);
        if (!spare_rows_.empty()) {
          ready.rows = std::move(spare_rows_.back());
          spare_rows_.pop_back();
        }
      }
      if (interrupt_ != nullptr && interrupt_->raised()) {  // the rest of the batch too
        ready.status = InterruptedBy(interrupt_->signal());
      } else if (Streamed(index) && row_writer_) {
        ready.written = true;
        Decode(files_, pictures_[index], packer_, interrupt_, &ready,
               [&](const PreparedRows& rows) { return row_writer_(index, rows, &scratch); });
      } else if (Streamed(index)) {
        ready.streamed = true;
      } else {
        Decode(files_, pictures_[index], packer_, interrupt_, &ready);
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (size_t index = first; index < end; ++index) {
        Ready& ready = batch[index - first];
        if (!Streamed(index) || row_writer_) whole_bytes_ -= WholeBytes(index);  // as Take
        ready_[index] = std::move(ready);
        done_[index] = true;
      }
    }
    changed_.notify_all();
  }
}

DecodeAhead::Ready DecodeAhead::Next() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return done_[next_to_hand_]; });
  Ready ready = std::move(ready_[next_to_hand_]);
  // The workers are woken only where this can let one start: its turn ends
  // here, or its rows leave room in the budget that the next picture lacked.
  const bool short_of_budget = next_to_start_ < pictures_.size() && !MayStart(next_to_start_);
  if (!ready.streamed && !ready.written) waiting_bytes_ -= Bytes(next_to_hand_);
  ++next_to_hand_;
  const bool turn_ended = !turn_ends_.empty() && turn_ends_.front() == next_to_hand_;
  if (turn_ended) turn_ends_.pop_front();
  lock.unlock();
  if (turn_ended || short_of_budget) changed_.notify_all();
  return ready;
}

void DecodeAhead::GiveBack(PreparedRows rows) {
  std::lock_guard<std::mutex> lock(mutex_);
  // As many as the pictures that may be under way, but only small ones past
  // one a turn.
  const bool small = size_t{3} * rows.width() * rows.count() <= kBatchBytes / 2;
  if (spare_rows_.size() < most_ahead_ ||
      (small && spare_rows_.size() < most_ahead_ * kMostBatchPictures)) {
    spare_rows_.push_back(std::move(rows));
  }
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
