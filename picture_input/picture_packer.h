// PicturePacker: decoded pictures, in the order of their names, into the four
// files that firmware takes: TABLE.BIN and BMPDATA.BIN (display_data_writer.h),
// names.txt and pictures.h (picture_names.h), in one folder and one commit.
// rgb565pack's picture mode and the page both pack through it, so that the
// same pixels, names and options give the same bytes in both.
//
// One door for the rows: every row reaches the files as PreparedRows, which
// only the packer makes, with the options given to Begin (PrepareRow,
// picture_prep.h), so that no row goes in unprepared or prepared otherwise.
// Making them reads nothing but those options, so it may run on several
// threads at once (rgb565pack prepares rows while it writes); AddRows then
// checks that they are the rows the picture wants next.
//
// Each picture has a slot, given by BeginPicture: where its pixels start in
// BMPDATA.BIN, its size, the rows it was given and whether some pixel had a
// soft edge. Finish checks every slot, and refuses a picture short of rows
// or given rows past its height. AddRows writes BMPDATA.BIN front to back:
// a slot's rows must come while it is the first one not yet written. With
// WriteAtOffsets, AddRowsAt writes a slot's rows at its own offset instead,
// from any thread, while the others are written in order (SkipPicture),
// once LengthenForOffsets has made the file its whole length; where the
// file system refuses that, every picture goes in order.
//
// Limits (picture_limits.h): a side of at most 65535 pixels; every picture
// must start where TABLE.BIN's 32-bit offset can say; and a cap of the
// caller's on BMPDATA.BIN (the page's heap), in the caller's words. Failures
// come back as Status; nothing is replaced unless Finish succeeds.
#ifndef RGB565PACK_PICTURE_INPUT_PICTURE_PACKER_H_
#define RGB565PACK_PICTURE_INPUT_PICTURE_PACKER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display_data/display_data_writer.h"
#include "display_data/picture_limits.h"
#include "files/file_system.h"
#include "files/status.h"
#include "picture_input/picture_prep.h"

namespace rgb565pack {

// Rows of one picture, prepared by a PicturePacker for its files: `count()`
// rows of `width()` pixels from row `first_row()` (the dither's pattern
// depends on it). Kept and reused by the caller; only the packer fills them.
class PreparedRows {
 public:
  uint32_t width() const { return width_; }
  uint32_t first_row() const { return first_row_; }
  uint32_t count() const { return count_; }
  // Whether some pixel had an alpha neither 0 nor 255 (PrepareRow's result).
  bool soft() const { return soft_; }
  // Row `i` of them: 3 * width() bytes, blue, green and red for each pixel.
  const uint8_t* row(uint32_t i) const { return bgr_.data() + 3 * size_t{width_} * i; }

 private:
  friend class PicturePacker;
  std::vector<uint8_t> bgr_;  // count_ rows of 3 * width_ bytes (maybe more, from earlier use)
  uint32_t width_ = 0, first_row_ = 0, count_ = 0;
  bool soft_ = false;
  // The packer and its Begin that the options came from.
  const void* packer_ = nullptr;
  uint64_t packing_ = 0;
};

class PicturePacker {
 public:
  // A picture begun: an index into slots().
  struct Slot {
    size_t index = 0;
  };
  // What a slot holds.
  struct SlotFacts {
    uint64_t offset = 0;  // where the picture's pixels start in BMPDATA.BIN
    uint32_t width = 0, height = 0;
    uint64_t rows = 0;  // given so far, those past the height too
    bool soft = false;  // some row had a soft edge
  };

  explicit PicturePacker(FileSystem& files = RealFileSystem(), PixelCap cap = {});

  // For the next Begin: the order of each pixel's bytes (low first when
  // never set), and a C source of the pair at `path` (none when empty); see
  // display_data_writer.h.
  void SetByteOrder(ByteOrder order) { writer_.SetByteOrder(order); }
  void SetCSource(std::string path) {
    c_source_ = !path.empty();
    writer_.SetCSource(std::move(path));
  }

  // Checks that the names give pictures.h's constants (picture_names.h), then
  // opens the new files in `folder` (DisplayDataWriter::Open, which calls
  // `waiting` while another run holds the folder). The pictures must come in
  // the order of `names`; every row is prepared with `options`.
  Status Begin(const std::string& folder, const std::vector<std::string>& names,
               const PrepOptions& options, const LockWaiting& waiting = nullptr);
  // Also writes `text` as `name` beside the four files, in the same commit
  // (rgb565pack's sources.txt, source_list.h); given before Begin.
  void AlsoWrite(const std::string& name, std::string text) {
    also_.push_back({name, std::move(text)});
  }
  // Replaces the four files with the new ones. Inconsistent, and nothing
  // replaced, unless every picture is in with exactly its height of rows.
  // `at_commit_point` may still call it off (DisplayDataWriter::Commit).
  Status Finish(const std::function<Status()>& at_commit_point = nullptr);
  // Whether the next picture, `name` of `width` x `height`, can join: TooLarge
  // past 65535 on a side, past the 4 GiB at which it would start, or past the
  // cap with the pictures before it.
  Status Fits(const std::string& name, uint32_t width, uint32_t height) const;
  // Starts the next picture (after Fits): its table entry, and its slot.
  // Inconsistent past the pictures named.
  Status BeginPicture(uint32_t width, uint32_t height, Slot* slot);

  // Starts `rows` anew (keeping its memory) for rows of a picture `width`
  // wide from row `first_row`, then appends the next row, `width` RGBA
  // pixels, prepared. Both read only the options: safe on several threads at
  // once, each with its own PreparedRows, between Begin and Finish.
  void StartRows(uint32_t width, uint32_t first_row, PreparedRows* rows) const;
  void PrepareRow(const uint8_t* rgba, PreparedRows* rows) const;
  // The next rows of `slot`'s picture, top to bottom. Inconsistent, and
  // nothing written, for rows prepared by another packing, of another width,
  // or not the rows the slot wants next; and for rows past its height, which
  // Finish refuses too.
  Status AddRows(Slot slot, const PreparedRows& rows);
  // The next `count` rows of `slot`'s picture from `rgba`, prepared here.
  Status AddRows(Slot slot, const uint8_t* rgba, uint32_t count);

  // Before Begin: pictures may also be written at their own offsets.
  void WriteAtOffsets();
  // Whether pictures may be written at their offsets: WriteAtOffsets was
  // called, and LengthenForOffsets did not find the file system refusing.
  bool at_offsets() const { return at_offsets_; }
  // With WriteAtOffsets, once every picture is begun and before any rows:
  // makes BMPDATA.BIN its whole length, so that every AddRowsAt lands
  // inside it (DisplayDataWriter::LengthenPixelData). Where the file system
  // refuses, `*at_offsets` is false, and so are the packer's offsets from
  // now on: every picture comes by AddRows, in order. A real failure (a full
  // disk, EIO) is returned, and is Finish's too.
  Status LengthenForOffsets(bool* at_offsets);
  // Passes over `slot`'s picture in the order AddRows writes, leaving its
  // bytes to AddRowsAt. Inconsistent unless it is the next to be written.
  Status SkipPicture(Slot slot);
  // The next rows of `slot`'s picture, as AddRows checks them, written at the
  // picture's place in BMPDATA.BIN, converted in `scratch`. Safe on several
  // threads at once, each with slots of its own and a scratch of its own,
  // and beside AddRows and SkipPicture, once every slot is begun (no
  // BeginPicture may run meanwhile).
  Status AddRowsAt(Slot slot, const PreparedRows& rows, std::vector<uint8_t>* scratch);
  // Drops what was begun and not finished: the old files stay.
  void Abandon();

  const PrepOptions& options() const { return options_; }
  const DisplayDataWriter& writer() const { return writer_; }
  const std::vector<std::string>& names() const { return names_; }
  const std::vector<std::string>& constants() const { return constants_; }
  const std::vector<SlotFacts>& slots() const { return slots_; }
  // Pictures and bytes of BMPDATA.BIN so far.
  size_t pictures() const { return slots_.size(); }
  uint64_t pixel_bytes() const { return pixel_bytes_; }
  // The pictures so far with a soft edge somewhere.
  size_t soft_pictures() const;

 private:
  // "NAME is 2 rows high and was given 1".
  std::string RowsGiven(size_t index) const;
  // What Finish finds wrong with the slots: a line for each, or empty.
  std::string SlotProblems() const;

  PixelCap cap_;
  DisplayDataWriter writer_;
  PrepOptions options_;
  std::vector<std::string> names_, constants_;
  std::vector<DisplayDataWriter::TextFile> also_;  // names and texts: AlsoWrite
  std::vector<SlotFacts> slots_;
  PreparedRows rows_;           // for AddRows from RGBA
  uint64_t pixel_bytes_ = 0;    // of the pictures begun
  uint64_t written_bytes_ = 0;  // of BMPDATA.BIN, written so far
  uint64_t packing_ = 0;        // counts the Begins
  bool open_ = false;
  bool at_offsets_ = false;  // WriteAtOffsets was called
  bool c_source_ = false;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_PICTURE_PACKER_H_
