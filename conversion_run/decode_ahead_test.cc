#include "conversion_run/decode_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "program/interruption.h"
#include "testing/bmp_file_writer.h"
#include "testing/faulty_file_system.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::FaultyFileSystem;
using testing::TempDir;

// Picture n is n + 1 pixels wide and 3 high, every pixel's blue its number.
Bgr Numbered(unsigned n) { return {static_cast<uint8_t>(n), 10, 20}; }

// On any number of threads and whatever the budget, the pictures come out in
// order, each with its own rows: prepared ahead where they fit the budget,
// left to the caller where one alone passes it, and a failure in its place.
TEST(DecodeAheadTest, HandsOutEveryPictureInOrder) {
  TempDir dir;
  std::vector<DecodeAhead::Picture> pictures;
  for (unsigned n = 0; n < 24; ++n) {
    const std::string path = dir / (std::to_string(n) + ".bmp");
    const uint16_t width = static_cast<uint16_t>(n + 1);
    ASSERT_TRUE(WriteBmpFile(path, width, 3, [n](unsigned, unsigned) { return Numbered(n); }));
    pictures.push_back({path, width, 3, {}});
  }
  const struct {
    unsigned threads;
    size_t budget;  // bytes of prepared rows
  } cases[] = {{1, 1 << 20}, {3, 1 << 20}, {4, 40}, {2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, budget " + std::to_string(c.budget));
    FaultyFileSystem files;
    files.Add({FaultyFileSystem::Call::kOpenForReading, "/7.bmp", EIO});
    const PicturePacker packer;
    DecodeAhead ahead(files, pictures, packer, c.threads, c.budget, nullptr);
    for (unsigned n = 0; n < pictures.size(); ++n) {
      SCOPED_TRACE(n);
      DecodeAhead::Ready ready = ahead.Next();
      EXPECT_EQ(ready.streamed, 3 * (n + 1) * 3 > c.budget);
      std::vector<uint8_t> bgr;
      if (ready.streamed) {
        DecodeAhead::Decode(files, pictures[n], packer, nullptr, &ready,
                            [&](const PreparedRows& row) {
                              EXPECT_EQ(row.first_row(), bgr.size() / (3 * (n + 1)));
                              bgr.insert(bgr.end(), row.row(0), row.row(row.count()));
                              return Status::Ok();
                            });
      } else {
        EXPECT_EQ(ready.rows.first_row(), 0u);
        bgr.assign(ready.rows.row(0), ready.rows.row(ready.rows.count()));
      }
      if (n == 7) {
        EXPECT_EQ(ready.status.message(),
                  "cannot open " + pictures[n].path + ": Input/output error");
        continue;
      }
      ASSERT_TRUE(ready.status.ok()) << ready.status.message();
      ASSERT_EQ(bgr.size(), 3u * (n + 1) * 3);
      for (size_t i = 0; i < bgr.size(); i += 3) ASSERT_EQ(bgr[i], n);
    }
  }
}

// With a row writer, a picture too large to wait is decoded on a worker and
// its rows go to the writer, in bands, top to bottom, whole; others come out
// prepared as before; a writer's failure is its picture's, and ends it.
TEST(DecodeAheadTest, LargePicturesGoToTheRowWriterOnTheWorkers) {
  TempDir dir;
  std::vector<DecodeAhead::Picture> pictures;
  const uint32_t kHeight = 300;  // more than one band of 1000 pixels' rows
  for (unsigned n = 0; n < 8; ++n) {
    const std::string path = dir / (std::to_string(n) + ".bmp");
    const uint16_t width = static_cast<uint16_t>(n % 2 == 0 ? 1000 : 2);
    ASSERT_TRUE(
        WriteBmpFile(path, width, kHeight, [n](unsigned, unsigned) { return Numbered(n); }));
    pictures.push_back({path, width, kHeight, {}});
  }
  for (unsigned threads : {1u, 2u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    FaultyFileSystem files;
    const PicturePacker packer;
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> written(pictures.size());
    std::vector<uint32_t> next_row(pictures.size(), 0);
    DecodeAhead ahead(files, pictures, packer, threads, 64 * 1024, nullptr,
                      [&](size_t index, const PreparedRows& rows, std::vector<uint8_t>* scratch) {
                        EXPECT_NE(scratch, nullptr);
                        std::lock_guard<std::mutex> lock(mutex);
                        EXPECT_EQ(rows.first_row(), next_row[index]);
                        next_row[index] += rows.count();
                        written[index].insert(written[index].end(), rows.row(0),
                                              rows.row(rows.count()));
                        if (index == 6) return Status::IoError("cannot write: disk full");
                        return Status::Ok();
                      });
    for (unsigned n = 0; n < pictures.size(); ++n) {
      SCOPED_TRACE(n);
      DecodeAhead::Ready ready = ahead.Next();
      const bool large = n % 2 == 0;
      EXPECT_EQ(ready.written, large);
      EXPECT_FALSE(ready.streamed);
      if (n == 6) {
        EXPECT_EQ(ready.status.message(), "cannot write: disk full");
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_LT(next_row[n], kHeight);  // the first band, then nothing more
        continue;
      }
      ASSERT_TRUE(ready.status.ok()) << ready.status.message();
      std::lock_guard<std::mutex> lock(mutex);
      const std::vector<uint8_t> bgr =
          large ? written[n]
                : std::vector<uint8_t>(ready.rows.row(0), ready.rows.row(ready.rows.count()));
      ASSERT_EQ(bgr.size(), 3u * pictures[n].width * kHeight);
      for (size_t i = 0; i < bgr.size(); i += 3) ASSERT_EQ(bgr[i], n);
      if (!large) {
        EXPECT_TRUE(written[n].empty());
      }
    }
  }
}

// Small pictures are decoded in batches: whatever the threads and the budget,
// each still comes out in its turn with its own rows (in rows given back
// from other pictures, of other sizes), a failure in its place, the first
// and the last of the run included, and one too large to wait between them.
TEST(DecodeAheadTest, SmallPicturesInBatchesComeOutInOrder) {
  TempDir dir;
  std::vector<DecodeAhead::Picture> pictures;
  for (unsigned n = 0; n < 150; ++n) {
    const std::string path = dir / (std::to_string(n) + ".bmp");
    const uint16_t width = static_cast<uint16_t>(n == 70 ? 300 : n % 5 + 1);
    ASSERT_TRUE(WriteBmpFile(path, width, 4, [n](unsigned, unsigned) { return Numbered(n); }));
    pictures.push_back({path, width, 4, {}});
  }
  const unsigned kFailing[] = {0, 41, 149};
  const struct {
    unsigned threads;
    size_t budget;  // bytes of prepared rows
  } cases[] = {{1, 1 << 20}, {2, 1 << 20}, {4, 1 << 20}, {2, 2000}, {4, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, budget " + std::to_string(c.budget));
    FaultyFileSystem files;
    for (unsigned n : kFailing) {
      files.Add({FaultyFileSystem::Call::kOpenForReading, "/" + std::to_string(n) + ".bmp", EIO});
    }
    const PicturePacker packer;
    DecodeAhead ahead(files, pictures, packer, c.threads, c.budget, nullptr);
    for (unsigned n = 0; n < pictures.size(); ++n) {
      SCOPED_TRACE(n);
      DecodeAhead::Ready ready = ahead.Next();
      const size_t bytes = 3u * pictures[n].width * 4;
      ASSERT_EQ(ready.streamed, bytes > c.budget);
      if (std::find(std::begin(kFailing), std::end(kFailing), n) != std::end(kFailing)) {
        EXPECT_EQ(ready.status.message(),
                  "cannot open " + pictures[n].path + ": Input/output error");
        continue;
      }
      ASSERT_TRUE(ready.status.ok()) << ready.status.message();
      if (ready.streamed) continue;
      ASSERT_EQ(ready.rows.count(), 4u);
      ASSERT_EQ(ready.rows.width(), pictures[n].width);
      const std::vector<uint8_t> bgr(ready.rows.row(0), ready.rows.row(4));
      ASSERT_EQ(bgr.size(), bytes);
      for (size_t i = 0; i < bgr.size(); i += 3) ASSERT_EQ(bgr[i], n % 256);
      ahead.GiveBack(std::move(ready.rows));
    }
  }
}

// An interruption, before the run or in its middle: every picture still
// comes out, each either whole or interrupted, never with rows missing; one
// raised before anything started interrupts them all.
TEST(DecodeAheadTest, InterruptedBatchesGiveWholePicturesOrTheInterruption) {
  TempDir dir;
  std::vector<DecodeAhead::Picture> pictures;
  for (unsigned n = 0; n < 100; ++n) {
    const std::string path = dir / (std::to_string(n) + ".bmp");
    ASSERT_TRUE(WriteBmpFile(path, 3, 3, [n](unsigned, unsigned) { return Numbered(n); }));
    pictures.push_back({path, 3, 3, {}});
  }
  for (unsigned threads : {1u, 2u, 4u}) {
    for (unsigned raised_at : {0u, 10u}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, raised at " + std::to_string(raised_at));
      FaultyFileSystem files;
      const PicturePacker packer;
      InterruptFlag interrupt;
      if (raised_at == 0) interrupt.Raise(2);
      DecodeAhead ahead(files, pictures, packer, threads, 1 << 20, &interrupt);
      for (unsigned n = 0; n < pictures.size(); ++n) {
        SCOPED_TRACE(n);
        if (n == raised_at) interrupt.Raise(2);
        DecodeAhead::Ready ready = ahead.Next();
        if (raised_at == 0) {
          EXPECT_TRUE(ready.status.IsInterrupted());
        }
        if (ready.status.IsInterrupted()) continue;
        ASSERT_TRUE(ready.status.ok()) << ready.status.message();
        EXPECT_EQ(ready.rows.count(), 3u);
        EXPECT_EQ(ready.rows.row(0)[0], n);
      }
    }
  }
}

}  // namespace
}  // namespace rgb565pack
