/*
 * Turns one table entry's RGB565 rows into a marked BMP. The size check comes first, before
 * bmp_file_ is touched; then the output is opened, over an earlier preview if OpenOwnPreview
 * accepts it and as a replacement otherwise. The header goes out next, then the rows, through two
 * buffers that are kept between calls, so one writer serves many pictures in turn but not at the
 * same time.
 */
#include "unpack/preview_bmp.h"

#include <algorithm>
#include <iterator>

#include "bitmap_input/bmp_layout.h"
#include "display_data/rgb565.h"
#include "files/printable_name.h"
#include "program/working_folder.h"

namespace rgb565pack {

// The length test must stay first: it keeps the later reads within bytes 0 to 9.
bool IsPreviewStart(const uint8_t* start, size_t length) {
  return length >= 10 && start[0] == 'B' && start[1] == 'M' &&
         std::equal(std::begin(kPreviewMark), std::end(kPreviewMark), start + 6);
}

PreviewBmpWriter::PreviewBmpWriter(FileSystem& files, size_t block_bytes)
    : files_(files), block_bytes_(block_bytes), bmp_file_(block_bytes, files) {
  bmp_file_.WriteAsView();  // a preview is made again from BMPDATA.BIN at will
}

Status PreviewBmpWriter::Write(const File& pixel_data, const TableEntry& entry,
                               const std::string& bmp_path, const InterruptFlag* interrupt) {
  // 64-bit arithmetic keeps the product from wrapping: 65535 x 65535 has a stride of 196608 and
  // takes 12884705334 bytes.
  const uint64_t bmp_bytes = kPixelArrayStart + uint64_t{RowStride(entry.xsize)} * entry.ysize;
  if (bmp_bytes > UINT32_MAX) {
    return Status::TooLarge("note: " + PictureName(entry.number) + " is " +
                            std::to_string(entry.xsize) + " x " + std::to_string(entry.ysize) +
                            ": its BMP would take " + std::to_string(bmp_bytes) +
                            " bytes, past the 4 GiB that a BMP's size field holds, so it has "
                            "no preview");
  }
  const bool rewriting = OpenOwnPreview(bmp_path);
  if (!rewriting) {
    if (Status opened = bmp_file_.Open(bmp_path, OutputFile::Mode::kReplace); !opened.ok()) {
      return opened;
    }
  }
  // A preview rewritten where it stands and left half done is not left.
  const auto abandon = [&] {
    bmp_file_.Abandon();
    if (rewriting) (void)files_.Remove(bmp_path);
  };
  auto header = EncodeBmpHeader(entry.xsize, entry.ysize);
  std::copy(std::begin(kPreviewMark), std::end(kPreviewMark), header.begin() + 6);
  Status written = bmp_file_.Write(header.data(), header.size());

  const size_t packed_row_bytes = 2 * size_t{entry.xsize};
  // With 24-byte blocks, a picture 5 wide has 10-byte rows, so 2 rows per block; a 1-byte block
  // still takes 1. Zero width is split off to avoid dividing by zero.
  const size_t rows_per_block =
      packed_row_bytes == 0 ? entry.ysize : std::max<size_t>(1, block_bytes_ / packed_row_bytes);
  block_.resize(std::max(block_bytes_, packed_row_bytes));
  bmp_row_.assign(RowStride(entry.xsize), 0);
  // Blocks from the bottom of the picture up; within a block, rows bottom up.
  for (size_t bottom = entry.ysize; bottom > 0 && written.ok();) {
    if (interrupt != nullptr && interrupt->raised()) {
      abandon();
      return InterruptedBy(interrupt->signal());
    }
    // `top` is included and `bottom` is not: 7 rows at 2 per block go as 5-6, 3-4, 1-2, then 0.
    const size_t top = bottom > rows_per_block ? bottom - rows_per_block : 0;
    const size_t bytes = (bottom - top) * packed_row_bytes;
    size_t got = 0;
    Status read = files_.ReadAt(pixel_data, entry.offset + uint64_t{top} * packed_row_bytes,
                                block_.data(), bytes, &got);
    // A read can succeed and still come up short, which would leave stale bytes in block_.
    if (read.ok() && got != bytes) {
      read = Status::Inconsistent("cannot read " + PrintableName(pixel_data.path()) +
                                  ": it ends too early");
    }
    if (!read.ok()) {
      abandon();
      return read;
    }
    if (byte_order_ == ByteOrder::kHighFirst) SwapRgb565Bytes(block_.data(), bytes / 2);
    // `y` is one past the row it names, so the unsigned counter never has to go below 0.
    for (size_t y = bottom; y > top && written.ok(); --y) {
      WidenRgb565ToBgr(&block_[(y - 1 - top) * packed_row_bytes], entry.xsize, bmp_row_.data());
      written = bmp_file_.Write(bmp_row_.data(), bmp_row_.size());
    }
    bottom = top;
  }
  const Status closed = bmp_file_.Close();
  if (!closed.ok() && rewriting) (void)files_.Remove(bmp_path);
  return closed;
}

bool PreviewBmpWriter::OpenOwnPreview(const std::string& bmp_path) {
  File file;
  FileFacts facts;
  if (!files_.OpenToRewrite(bmp_path, &file, &facts).ok()) return false;
  uint8_t start[kPreviewMarkEnd] = {};
  size_t got = 0;
  // A file under 10 bytes fails through `got`. A false here sends Write to the replacing open.
  if (!facts.owned_by_me || facts.names != 1 ||
      !files_.ReadAt(file, 0, start, sizeof start, &got).ok() || !IsPreviewStart(start, got)) {
    return false;
  }
  return bmp_file_.WriteOverOpen(std::move(file)).ok();
}

}  // namespace rgb565pack
