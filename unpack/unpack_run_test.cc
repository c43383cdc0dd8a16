// rgb565unpack's run in process, for what needs a hand inside it: rgb565pack
// running between the check and the previews, which come after BMP_PREVIEW
// is made. The end-to-end tests of the
// built program are in rgb565unpack_test.cc.
#include "unpack/unpack_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "conversion_run/conversion_run.h"
#include "program/working_folder.h"
#include "testing/bmp_file_writer.h"
#include "testing/faulty_file_system.h"
#include "testing/test_files.h"

namespace rgb565pack {
namespace {

using testing::ReadBytes;
using testing::TempDir;
namespace fs = std::filesystem;

Bgr Blue(unsigned, unsigned) { return {255, 0, 0}; }

// Runs rgb565pack's conversion in `folder`, its report thrown away.
void Pack(const std::string& folder) {
  std::FILE* sink = std::fopen("/dev/null", "w");
  ASSERT_EQ(RunConversion(folder, sink, sink), kExitFinished);
  std::fclose(sink);
}

// The files checked are not the files the previews would come from: the run
// fails, and no page claims that the files agree.
TEST(UnpackRunTest, FilesThatChangeAfterTheCheckFailTheRun) {
  TempDir dir;
  const std::string folder = dir.path().string();
  fs::create_directories(dir.path() / kPictureFolder);
  fs::create_directories(dir.path() / kDataFolder);
  for (unsigned n = 0; n < 3; ++n) {
    ASSERT_TRUE(WriteBmpFile(PicturePath(folder, n), 8, 8, Blue));
  }
  Pack(folder);
  std::FILE* out = std::fopen((dir / "out").c_str(), "w+");
  std::FILE* err = std::fopen((dir / "err").c_str(), "w+");
  testing::FaultyFileSystem files;
  files.Add({.call = testing::FaultyFileSystem::Call::kMakeFolder,
             .path_part = kPreviewFolder,
             .before = [&] {
               fs::remove(PicturePath(folder, 2));  // the next run packs two pictures
               Pack(folder);
             }});
  const int status = RunUnpack(folder, false, out, err, files);
  std::fclose(out);
  std::fclose(err);
  EXPECT_EQ(status, kUnpackInconsistent);
  EXPECT_EQ(ReadBytes(dir / "err"), "rgb565unpack: " + TablePath(folder) +
                                        " changed while being read (did rgb565pack run?): run "
                                        "rgb565unpack again\n");
  EXPECT_FALSE(fs::exists(InFolder(folder, kPreviewFolder, "index.html")));
}

}  // namespace
}  // namespace rgb565pack
