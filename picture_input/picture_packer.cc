/*
 * Packs pictures into a table, pixel data and text files that are committed together. Begin opens
 * the files, BeginPicture gives each picture a table entry and a byte range, and rows then pass
 * through PrepareRow into AddRows or AddRowsAt. Two running totals tie this together: pixel_bytes_
 * is where the next picture will start, and written_bytes_ is how far the in-order writing has
 * come. Finish commits only when each named picture has a slot holding exactly its height of rows;
 * otherwise it abandons the output.
 */
#include "picture_input/picture_packer.h"

#include <utility>

#include "display_data/file_names.h"
#include "display_data/picture_limits.h"
#include "display_data/picture_names.h"
#include "display_data/table_entry.h"
#include "files/path.h"
#include "files/printable_name.h"

namespace rgb565pack {
namespace {

Status NoSuchSlot(PicturePacker::Slot slot) {
  return Status::Inconsistent("no picture " + std::to_string(slot.index) + " was begun");
}

}  // namespace

PicturePacker::PicturePacker(FileSystem& files, PixelCap cap)
    : cap_(std::move(cap)), writer_(files) {}

Status PicturePacker::Begin(const std::string& folder, const std::vector<std::string>& names,
                            const PrepOptions& options, const LockWaiting& waiting) {
  // The old packing goes first, so a Begin that fails leaves no names and no slots: BeginPicture
  // then refuses at once, because index 0 already equals the number of names.
  Abandon();
  names_.clear();
  constants_.clear();
  slots_.clear();
  std::vector<std::string> constants;
  if (Status named = PictureConstants(names, &constants); !named.ok()) return named;
  // The header text takes the byte order and the C source flag as they stand now, so both must be
  // set before Begin.
  std::vector<DisplayDataWriter::TextFile> text_files = {
      {JoinPath(folder, kNamesTextName), NamesText(names)},
      {JoinPath(folder, kPicturesHeaderName),
       PicturesHeader(names, constants, writer_.byte_order(), c_source_)}};
  // The extra texts are copied and also_ is not emptied, so a later Begin writes them again.
  for (const auto& also : also_) text_files.push_back({JoinPath(folder, also.path), also.text});
  if (Status opened = writer_.Open(JoinPath(folder, kTableName), JoinPath(folder, kPixelDataName),
                                   text_files, waiting);
      !opened.ok()) {
    return opened;
  }
  names_ = names;
  constants_ = std::move(constants);
  options_ = options;
  pixel_bytes_ = written_bytes_ = 0;
  // A new number makes rows prepared under an earlier Begin fail the check in AddRows and
  // AddRowsAt, since their options may have differed.
  ++packing_;
  open_ = true;
  return Status::Ok();
}

Status PicturePacker::Fits(const std::string& name, uint32_t width, uint32_t height) const {
  if (Status sides = CheckSides(PrintableName(name), width, height); !sides.ok()) return sides;
  if (Status placed = CheckStart(PrintableName(name), pixel_bytes_); !placed.ok()) return placed;
  // The product is taken in 64 bits: 65535 x 65535 pixels of 2 bytes come to 8589672450, more than
  // 32 bits hold.
  return CheckPixelCap(cap_, PrintableName(name), pixel_bytes_ + 2 * uint64_t{width} * height);
}

Status PicturePacker::BeginPicture(uint32_t width, uint32_t height, Slot* slot) {
  const size_t index = slots_.size();
  if (index == names_.size()) {
    return Status::Inconsistent("a picture was begun past the " + std::to_string(names_.size()) +
                                " named");
  }
  const std::string& name = names_[index];
  if (Status fits = Fits(name, width, height); !fits.ok()) return fits;
  // Fits has bounded the sides and the start, so the narrowing of width, height and offset loses
  // nothing.
  const TableEntry entry = {static_cast<uint16_t>(index), static_cast<uint16_t>(width),
                            static_cast<uint16_t>(height), static_cast<uint32_t>(pixel_bytes_)};
  if (Status written = writer_.AppendTableEntry(entry); !written.ok()) return written;
  // The slot takes the total before this picture is added to it. Three pictures of 3 x 2 start at
  // 0, 12 and 24.
  slots_.push_back({pixel_bytes_, width, height, 0, false});
  pixel_bytes_ += PixelDataBytes(entry);
  *slot = {index};
  return Status::Ok();
}

void PicturePacker::StartRows(uint32_t width, uint32_t first_row, PreparedRows* rows) const {
  rows->width_ = width;
  rows->first_row_ = first_row;
  rows->count_ = 0;
  rows->soft_ = false;
  rows->packer_ = this;
  rows->packing_ = packing_;
}

void PicturePacker::PrepareRow(const uint8_t* rgba, PreparedRows* rows) const {
  const size_t row_bytes = 3 * size_t{rows->width_};
  // The end of the new row within the buffer, which only ever grows. With a width of 3 and one row
  // already held, row_bytes is 9 and end is 18, so the row goes into bytes 9 to 17.
  const size_t end = row_bytes * (rows->count_ + size_t{1});
  if (rows->bgr_.size() < end) rows->bgr_.resize(end);
  uint8_t* bgr = rows->bgr_.data() + (end - row_bytes);
  // The qualified name is needed because the member function hides the free one. It is given the
  // row's number in the picture, not in the batch, so the dither pattern runs on unbroken from one
  // batch to the next.
  if (rgb565pack::PrepareRow(rgba, rows->width_, rows->first_row_ + rows->count_, options_, bgr)) {
    rows->soft_ = true;
  }
  ++rows->count_;
}

Status PicturePacker::AddRows(Slot slot, const PreparedRows& rows) {
  if (slot.index >= slots_.size()) return NoSuchSlot(slot);
  SlotFacts& facts = slots_[slot.index];
  const std::string name = PrintableName(names_[slot.index]);
  // Comparing first_row_ with the rows already given refuses a batch that repeats or skips rows.
  if (rows.packer_ != this || rows.packing_ != packing_ || rows.width_ != facts.width ||
      rows.first_row_ != facts.rows) {
    return Status::Inconsistent("rows for " + name + " were not prepared for its row " +
                                std::to_string(facts.rows) + " in this packing");
  }
  const uint64_t row_bytes = 2 * uint64_t{facts.width};
  const uint64_t first = facts.rows, given = first + rows.count_;
  if (given > facts.height) {
    facts.rows = given;  // for Finish to refuse too
    return Status::Inconsistent(RowsGiven(slot.index));
  }
  // BMPDATA.BIN is written front to back: the rows must be those at its end
  // (a slot's rows past the end wait for an earlier picture's; rows before it
  // would be past their own picture's height).
  if (facts.offset + row_bytes * first != written_bytes_) {
    return Status::Inconsistent("rows for " + name +
                                " came before the last rows of an earlier picture");
  }
  facts.rows = given;
  written_bytes_ += row_bytes * rows.count_;
  if (rows.soft_) facts.soft = true;
  return writer_.AppendPixels(rows.bgr_.data(), size_t{facts.width} * rows.count_);
}

void PicturePacker::WriteAtOffsets() {
  writer_.WriteAtOffsets();
  at_offsets_ = true;
}

Status PicturePacker::LengthenForOffsets(bool* at_offsets) {
  *at_offsets = false;
  if (!at_offsets_) return Status::Inconsistent("BMPDATA.BIN is not written at offsets");
  // Each slot must exist because pixel_bytes_ is the whole length only then.
  if (slots_.size() != names_.size() || written_bytes_ != 0) {
    return Status::Inconsistent("BMPDATA.BIN is lengthened once every picture is begun");
  }
  const Status lengthened = writer_.LengthenPixelData(pixel_bytes_, at_offsets);
  at_offsets_ = *at_offsets;
  return lengthened;
}

Status PicturePacker::SkipPicture(Slot slot) {
  if (slot.index >= slots_.size()) return NoSuchSlot(slot);
  const SlotFacts& facts = slots_[slot.index];
  if (!at_offsets_ || facts.offset != written_bytes_) {
    return Status::Inconsistent("cannot pass over " + PrintableName(names_[slot.index]) +
                                ": it is not the next picture to write");
  }
  // Only the in-order position moves. The slot's own row count is left to AddRowsAt, so Finish
  // still notices a skipped picture whose rows never came.
  written_bytes_ += 2 * uint64_t{facts.width} * facts.height;
  return writer_.SkipPixels(uint64_t{facts.width} * facts.height);
}

// Leaves written_bytes_ alone and changes only its own slot, which is what lets threads with
// different slots run together. BeginPicture must not run meanwhile, as growing slots_ could move
// the slot referred to here.
Status PicturePacker::AddRowsAt(Slot slot, const PreparedRows& rows,
                                std::vector<uint8_t>* scratch) {
  if (slot.index >= slots_.size()) return NoSuchSlot(slot);
  SlotFacts& facts = slots_[slot.index];
  if (!at_offsets_ || rows.packer_ != this || rows.packing_ != packing_ ||
      rows.width_ != facts.width || rows.first_row_ != facts.rows) {
    return Status::Inconsistent("rows for " + PrintableName(names_[slot.index]) +
                                " were not prepared for its row " + std::to_string(facts.rows) +
                                " in this packing");
  }
  const uint64_t row_bytes = 2 * uint64_t{facts.width};
  const uint64_t first = facts.rows, given = first + rows.count_;
  if (given > facts.height) {
    facts.rows = given;
    return Status::Inconsistent(RowsGiven(slot.index));
  }
  facts.rows = given;
  if (rows.soft_) facts.soft = true;
  // For a picture 5 wide that starts at byte 12, a batch from row 3 lands at 12 + 10 * 3 = 42.
  return writer_.WritePixelsAt(facts.offset + row_bytes * first, rows.bgr_.data(),
                               size_t{facts.width} * rows.count_, scratch);
}

Status PicturePacker::AddRows(Slot slot, const uint8_t* rgba, uint32_t count) {
  if (slot.index >= slots_.size()) return NoSuchSlot(slot);
  const SlotFacts& facts = slots_[slot.index];
  // The batch is built in the shared rows_, so this overload is for one thread at a time, unlike
  // preparing into a caller's own PreparedRows.
  StartRows(facts.width, static_cast<uint32_t>(facts.rows), &rows_);
  const size_t row_bytes = 4 * size_t{facts.width};
  for (uint32_t y = 0; y < count; ++y) PrepareRow(rgba + row_bytes * y, &rows_);
  return AddRows(slot, rows_);
}

size_t PicturePacker::soft_pictures() const {
  size_t soft = 0;
  for (const SlotFacts& facts : slots_) soft += facts.soft ? 1 : 0;
  return soft;
}

std::string PicturePacker::RowsGiven(size_t index) const {
  const SlotFacts& facts = slots_[index];
  return PrintableName(names_[index]) + " is " + std::to_string(facts.height) +
         (facts.height == 1 ? " row" : " rows") + " high and was given " +
         std::to_string(facts.rows);
}

std::string PicturePacker::SlotProblems() const {
  std::string problems;
  const auto say = [&](const std::string& line) {
    problems += (problems.empty() ? "" : "\n") + line;
  };
  if (slots_.size() != names_.size()) {
    say(std::to_string(slots_.size()) + " of " + std::to_string(names_.size()) +
        " pictures were begun");
  }
  // In-order writing lets one short picture hold up those after it, so they are listed too, as
  // given 0 rows.
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].rows != slots_[i].height) say(RowsGiven(i));
  }
  return problems;
}

Status PicturePacker::Finish(const std::function<Status()>& at_commit_point) {
  if (const std::string problems = SlotProblems(); !problems.empty()) {
    Abandon();
    return Status::Inconsistent(problems);
  }
  // Cleared before the commit, so that a later Abandon or Begin does not abandon the writer's work
  // after Commit has been called, whatever its result.
  open_ = false;
  return writer_.Commit(at_commit_point);
}

void PicturePacker::Abandon() {
  // The flag makes repeated calls harmless. Names and slots stay readable until the next Begin.
  if (open_) writer_.Abandon();
  open_ = false;
}

}  // namespace rgb565pack
