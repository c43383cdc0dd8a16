// DecodeAhead: the pictures of a run decoded and prepared for packing on
// worker threads, a few pictures ahead of the one being written, and handed
// out strictly in order, so that decoding uses every core while the files
// are written in the order of the pictures.
//
// Each picture is opened (OpenPicture), read row by row and prepared by the
// packer that will take the rows (PicturePacker::PrepareRow, with the options
// that the packer was begun with). At most `budget_bytes` of prepared rows
// wait at once; a picture whose rows alone pass the budget is not held: a
// worker hands its rows, in bands, to the `row_writer` given (which writes
// them at the picture's own place, so that no picture waits for the one
// before it: Ready::written), or without one it is left to the caller to
// read row by row itself (Ready::streamed). Either way memory stays small
// whatever the pictures' size. A picture that its library must
// decode whole (PictureHead::whole) holds memory of its own while it is
// decoded: such decodes, the workers' and the caller's together, hold at most
// kMostWholeDecodeBytes at once (picture_limits.h), one waiting for another
// to end. Small pictures are taken by a worker a batch at a time (at most
// 64 KiB of prepared rows), so that each costs no hand-off of its own. A
// worker stops between rows when `interrupt` is raised. Failures come back
// per picture, in order.
#ifndef RGB565PACK_CONVERSION_RUN_DECODE_AHEAD_H_
#define RGB565PACK_CONVERSION_RUN_DECODE_AHEAD_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files/file_system.h"
#include "files/status.h"
#include "picture_input/picture_packer.h"
#include "picture_input/picture_reader.h"
#include "program/interruption.h"

namespace rgb565pack {

class DecodeAhead {
 public:
  struct Picture {
    std::string path;
    uint32_t width = 0, height = 0;   // as its header says
    std::optional<PictureHead> head;  // where it was read already
  };
  struct Ready {
    Status status;          // the picture's failure (or the row writer's), if any
    bool streamed = false;  // too large to wait: the caller reads it itself
    bool written = false;   // too large to wait: its rows went to the row writer
    PreparedRows rows;      // all its rows, prepared; none where it failed or is streamed
  };

  // Writes prepared rows of picture `index`, on a worker's thread, with that
  // worker's own scratch memory; a failure ends the picture's decoding.
  using RowWriter =
      std::function<Status(size_t index, const PreparedRows& rows, std::vector<uint8_t>* scratch)>;

  // `packer` prepares the rows, from the workers; it must stay begun while
  // this lives.
  DecodeAhead(FileSystem& files, std::vector<Picture> pictures, const PicturePacker& packer,
              unsigned threads, size_t budget_bytes, const InterruptFlag* interrupt,
              RowWriter row_writer = nullptr);
  ~DecodeAhead();  // stops the workers
  DecodeAhead(const DecodeAhead&) = delete;
  DecodeAhead& operator=(const DecodeAhead&) = delete;

  // Whether a picture of `width` x `height` is too large to wait within
  // `budget_bytes`: with a row writer, its worker writes it at its place.
  static bool TooLargeToWait(uint32_t width, uint32_t height, size_t budget_bytes) {
    return uint64_t{3} * width * height > budget_bytes;
  }

  // The next picture, in order; waits for it.
  Ready Next();
  // Takes back a picture's rows once they are written, for a later picture:
  // fresh memory for every picture costs more than decoding some of them.
  void GiveBack(PreparedRows rows);

  // Decodes picture `index`, which Next gave as streamed, rows one by one
  // into `row_out` (Decode), once the memory of whole decodes allows it.
  void Stream(size_t index, Ready* ready,
              const std::function<Status(const PreparedRows&)>& row_out);

  // Decodes and prepares one picture into `ready`, rows in bands of about
  // 256 KiB into `row_out` when it is given (then `ready->rows` stays
  // empty). Used by the workers, and by Stream.
  static void Decode(FileSystem& files, const Picture& picture, const PicturePacker& packer,
                     const InterruptFlag* interrupt, Ready* ready,
                     const std::function<Status(const PreparedRows&)>& row_out = nullptr);

 private:
  void Work();
  // Whether picture `index` may start now, within the budget and the memory
  // of whole decodes; Take counts it as started.
  bool MayStart(size_t index) const;
  void Take(size_t index);
  bool Streamed(size_t index) const;
  size_t Bytes(size_t index) const;
  uint64_t WholeBytes(size_t index) const;
  // Whether picture `index` may start decoding with the whole decodes under way.
  bool WholeFits(size_t index) const;

  FileSystem& files_;
  const std::vector<Picture> pictures_;
  const PicturePacker& packer_;
  const size_t budget_bytes_;
  const InterruptFlag* interrupt_;
  const RowWriter row_writer_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Ready> ready_;
  std::vector<bool> done_;
  size_t next_to_start_ = 0;  // the next picture a worker takes
  size_t next_to_hand_ = 0;   // the next picture Next gives
  size_t waiting_bytes_ = 0;  // prepared rows taken by workers and not yet handed out
  size_t most_ahead_ = 0;     // turns started and not all handed out, at most
  // Where each such turn's pictures end, in order: a turn is a picture, or a
  // batch of small ones.
  std::deque<size_t> turn_ends_;
  uint64_t whole_bytes_ = 0;              // held by the whole decodes under way
  std::atomic<bool> stopping_{false};     // also looked at between a batch's pictures
  std::vector<PreparedRows> spare_rows_;  // given back, for the workers to reuse
  std::vector<std::thread> workers_;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_CONVERSION_RUN_DECODE_AHEAD_H_
