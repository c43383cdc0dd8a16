#include "conversion_run/decode_ahead.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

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
    DecodeAhead ahead(files, pictures, {}, c.threads, c.budget, nullptr);
    for (unsigned n = 0; n < pictures.size(); ++n) {
      SCOPED_TRACE(n);
      DecodeAhead::Ready ready = ahead.Next();
      EXPECT_EQ(ready.streamed, 3 * (n + 1) * 3 > c.budget);
      if (ready.streamed) {
        DecodeAhead::Decode(files, pictures[n], {}, nullptr, &ready, [&](const uint8_t* bgr) {
          ready.bgr.insert(ready.bgr.end(), bgr, bgr + 3 * (n + 1));
          return Status::Ok();
        });
      }
      if (n == 7) {
        EXPECT_EQ(ready.status.message(),
                  "cannot open " + pictures[n].path + ": Input/output error");
        continue;
      }
      ASSERT_TRUE(ready.status.ok()) << ready.status.message();
      ASSERT_EQ(ready.bgr.size(), 3u * (n + 1) * 3);
      for (size_t i = 0; i < ready.bgr.size(); i += 3) ASSERT_EQ(ready.bgr[i], n);
    }
  }
}

}  // namespace
}  // namespace rgb565pack
