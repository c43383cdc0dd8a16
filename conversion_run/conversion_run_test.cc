// The conversion run in process, with the faults that a test must make happen:
// the machine's failures (too many open files, a disk error, a full disk, a
// rename refused, no memory), an interrupt, and a report that cannot be
// written. Each leaves the last good pair as it was. The end-to-end tests of
// the built program are in rgb565pack_test.cc.
#include "conversion_run/conversion_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "bitmap_input/bmp_layout.h"
#include "bitmap_input/bmp_pixel_reader.h"
#include "display_data/byte_order.h"
#include "display_data/file_names.h"
#include "files/output_file.h"
#include "files/replacement.h"
#include "program/working_folder.h"
#include "testing/bmp_file_writer.h"
#include "testing/faulty_file_system.h"
#include "testing/test_files.h"
#include "unpack/unpack_run.h"

namespace rgb565pack {
namespace {

using testing::FaultyFileSystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Call = FaultyFileSystem::Call;
namespace fs = std::filesystem;

Bgr Grey(unsigned, unsigned y) { return {static_cast<uint8_t>(y), static_cast<uint8_t>(y), 200}; }

// A working folder with its two folders, and captured output streams.
struct InProcessRun {
  InProcessRun() {
    fs::create_directories(dir.path() / kPictureFolder);
    fs::create_directories(dir.path() / kDataFolder);
  }
  std::string folder() const { return dir.path().string(); }
  void AddPicture(unsigned number, uint16_t xsize, uint16_t ysize) const {
    ASSERT_TRUE(WriteBmpFile(PicturePath(folder(), number), xsize, ysize, Grey));
  }
  int Convert(FileSystem& files = RealFileSystem(), std::FILE* report = nullptr,
              InterruptFlag* interrupt = nullptr) {
    std::FILE* out = report != nullptr ? report : std::fopen((dir / "out").c_str(), "w+b");
    std::FILE* err = std::fopen((dir / "err").c_str(), "w+b");
    const int status = RunConversion(folder(), out, err, files, interrupt);
    std::fclose(out);
    std::fclose(err);
    this->out = ReadBytes(dir / "out");
    this->err = ReadBytes(dir / "err");
    return status;
  }
  std::string Table() const { return ReadBytes(TablePath(folder())); }
  std::string PixelData() const { return ReadBytes(PixelDataPath(folder())); }
  // What BMP_DATA holds besides the pair and the lock that keeps a second
  // run out: new files left behind.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path() / kDataFolder)) {
      const std::string name = entry.path().filename().string();
      if (name != kTableName && name != kPixelDataName && name != kLockName) {
        names.push_back(name);
      }
    }
    return names;
  }
  TempDir dir;
  std::string out, err;
};

// Every fault of the machine ends the run with status 2, names what failed,
// and leaves the pair of the last good run byte for byte, with no new file
// left beside it. The pictures: 000 of 600 x 600 (more than one read), 001 of
// 2 x 2, 002 of 3 x 1.
TEST(ConversionRunTest, AFaultLeavesTheLastGoodPair) {
  const struct {
    const char* what;
    FaultyFileSystem::Fault fault;
    std::string message;  // the fault's line on standard error, after "rgb565pack: "
  } cases[] = {
      {"too many open files at 001",
       {Call::kOpenForReading, "001.bmp", EMFILE},
       "cannot open {pictures}/001.bmp: Too many open files"},
      {"too many files open in the system at 002",
       {Call::kOpenForReading, "002.bmp", ENFILE},
       "cannot open {pictures}/002.bmp: Too many open files in system"},
      {"a name too long",
       {Call::kOpenForReading, "000.bmp", ENAMETOOLONG},
       "cannot open {pictures}/000.bmp: File name too long"},
      {"a disk error on 001's first read",
       {Call::kReadAt, "001.bmp", EIO},
       "cannot read {pictures}/001.bmp: Input/output error"},
      {"a disk error midway through 000",
       {Call::kReadAt, "000.bmp", EIO, 1},
       "cannot read {pictures}/000.bmp: Input/output error"},
      {"a full disk",
       {Call::kWrite, kPixelDataName, ENOSPC},
       "cannot write {data}/BMPDATA.BIN: No space left on device; the new files are written "
       "beside the old ones, which they replace only at the end; the old pair takes 720062 "
       "bytes: make room in {data} for the new files beside the old, or remove the old ones "
       "first"},
      {"a close that fails",
       {Call::kClose, kTableName, EIO},
       "cannot write {data}/TABLE.BIN: Input/output error"},
      {"the first rename refused",
       {Call::kRename, kPixelDataName, EACCES},
       "cannot replace {data}/BMPDATA.BIN: Permission denied"},
      // BMPDATA.BIN is new by then: the old one is put back from its second name.
      {"the last rename refused",
       {Call::kRename, kTableName, EPERM},
       "cannot replace {data}/TABLE.BIN: Operation not permitted"},
      {"a listing of BMP_FILE that fails",
       {Call::kListFolder, kPictureFolder, EIO},
       "cannot list {pictures}: Input/output error"},
      {"a new file refused: the folder is named",
       {Call::kCreateNew, ".BMPDATA.BIN.", EACCES},
       "cannot create files in {data}: Permission denied"},
      {"no memory", {Call::kWrite, kPixelDataName, 0, 0, true}, "out of memory"},
  };
  InProcessRun run;
  run.AddPicture(0, 600, 600);
  run.AddPicture(1, 2, 2);
  run.AddPicture(2, 3, 1);
  ASSERT_EQ(run.Convert(), kExitFinished);
  const std::string table = run.Table(), pixel_data = run.PixelData();
  const std::string pictures = InFolder(run.folder(), kPictureFolder);
  const std::string data = InFolder(run.folder(), kDataFolder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FaultyFileSystem files;
    files.Add(c.fault);
    EXPECT_EQ(run.Convert(files), kExitFailed);
    std::string expected = c.message;
    for (const auto& [name, path] :
         {std::pair{std::string("{pictures}/"), pictures + kPathSeparator},
          {std::string("{data}/"), data + kPathSeparator},
          {std::string("{pictures}"), pictures},
          {std::string("{data}"), data}}) {
      if (const size_t at = expected.find(name); at != std::string::npos) {
        expected.replace(at, name.size(), path);
      }
    }
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "rgb565pack: " + expected);
    if (c.fault.call != Call::kCreateNew) {
      EXPECT_NE(run.err.find(" were left as they were\n"), std::string::npos) << run.err;
    }
    EXPECT_TRUE(run.Table() == table && run.PixelData() == pixel_data);
    EXPECT_TRUE(run.Leftovers().empty()) << run.Leftovers().front();
  }
}

// Interrupted midway, while BMPDATA.BIN's new file is being written: the same.
TEST(ConversionRunTest, AnInterruptLeavesTheLastGoodPair) {
  InProcessRun run;
  run.AddPicture(0, 600, 600);
  run.AddPicture(1, 2, 2);
  ASSERT_EQ(run.Convert(), kExitFinished);
  const std::string table = run.Table(), pixel_data = run.PixelData();
  InterruptFlag interrupt;
  FaultyFileSystem files;
  files.Add({Call::kWrite, kPixelDataName, 0, 0, false, [&] { interrupt.Raise(SIGINT); }});
  EXPECT_EQ(run.Convert(files, nullptr, &interrupt), kExitFailed);
  EXPECT_EQ(run.out, "000.BMP\txsize 600,ysize 600\n");
  EXPECT_EQ(run.err, "rgb565pack: interrupted by " + std::string(InterruptName(SIGINT)) +
                         "\nrgb565pack: " + TablePath(run.folder()) +
                         " and BMPDATA.BIN were left as they were\n");
  EXPECT_TRUE(run.Table() == table && run.PixelData() == pixel_data);
  EXPECT_TRUE(run.Leftovers().empty());
}

// Runs rgb565unpack --check in process; gives its status, its message in `err`.
int Check(const InProcessRun& run, std::string* err = nullptr) {
  std::FILE* out_file = std::fopen((run.dir / "check-out").c_str(), "w+b");
  std::FILE* err_file = std::fopen((run.dir / "check-err").c_str(), "w+b");
  const int status = RunUnpack(run.folder(), true, out_file, err_file);
  std::fclose(out_file);
  std::fclose(err_file);
  if (err != nullptr) *err = ReadBytes(run.dir / "check-err");
  return status;
}

// TABLE.BIN's rename refused after BMPDATA.BIN's went through: the old
// BMPDATA.BIN is put back from its second name, so that the old pair is
// really there. Where even that fails, the record of the commit stays, the
// message says what is new, rgb565unpack --check refuses the pair, and the
// next run finishes the replace.
TEST(ConversionRunTest, AFailureBetweenTheRenamesIsUndoneOrSeen) {
  InProcessRun run;
  run.AddPicture(0, 4, 4);
  ASSERT_EQ(run.Convert(), kExitFinished);
  const std::string old_table = run.Table(), old_data = run.PixelData();
  run.AddPicture(1, 2, 2);
  {
    FaultyFileSystem files;
    files.Add({Call::kRename, kTableName, EIO});
    EXPECT_EQ(run.Convert(files), kExitFailed);
    EXPECT_TRUE(run.Table() == old_table && run.PixelData() == old_data);
    EXPECT_NE(run.err.find(" were left as they were\n"), std::string::npos) << run.err;
    EXPECT_EQ(Check(run), kUnpackConsistent);
    EXPECT_TRUE(run.Leftovers().empty()) << run.Leftovers().front();
  }
  {
    FaultyFileSystem files;
    files.Add({Call::kRename, kTableName, EIO});
    files.Add({Call::kRename, kPixelDataName, EIO, 1});  // putting the old one back
    EXPECT_EQ(run.Convert(files), kExitFailed);
    EXPECT_EQ(run.Table(), old_table);
    EXPECT_EQ(run.PixelData().size(), 2u * (16 + 4));  // new
    EXPECT_NE(run.err.find("the replace stopped half done and could not be undone: " +
                           PixelDataPath(run.folder()) + " new, the rest old"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("were left as they were"), std::string::npos) << run.err;
    std::string refusal;
    EXPECT_EQ(Check(run, &refusal), kUnpackInconsistent);
    EXPECT_NE(refusal.find("are in the middle of a replace"), std::string::npos) << refusal;
  }
  EXPECT_EQ(run.Convert(), kExitFinished);
  EXPECT_NE(run.err.find("note: finished the replace of the files in "), std::string::npos)
      << run.err;
  EXPECT_EQ(Check(run), kUnpackConsistent);
  EXPECT_EQ(run.Table().size(), 32u);
  EXPECT_TRUE(run.Leftovers().empty()) << run.Leftovers().front();
}

// A run killed at any moment of its commit, as a power cut or SIGKILL would
// stop it: the file system goes dead after the run's Nth change to it, for
// every N. Each end state is the old pair, the new pair, or a commit that
// rgb565unpack --check refuses as interrupted; never a mixed pair that it
// takes. The next run finishes the commit, and the pair is whole again, even
// where that run fails before its own commit point: only the finished commit
// can have made the pair whole then. The old pair has a byte order mark,
// which the numbered series (low first) removes in its commit: it goes with
// the old pair, never before or after.
TEST(ConversionRunTest, AKillAtAnyStepOfTheCommitIsAccountedFor) {
  // Fails every change after the first `alive`, and does none of them, as a
  // run that died would not: nothing it left is tidied up.
  struct DyingFileSystem : FileSystemWrapper {
    int alive = 0;
    int changes = 0;
    bool Dead() { return ++changes > alive; }
    Status Gone(const std::string& path) { return IoFailure("change", path, EIO); }
    Status CreateNew(const std::string& path, File* file) override {
      return Dead() ? Gone(path) : FileSystemWrapper::CreateNew(path, file);
    }
    Status Write(const File& file, const uint8_t* bytes, size_t count) override {
      return Dead() ? Gone(file.path()) : FileSystemWrapper::Write(file, bytes, count);
    }
    Status Rename(const std::string& from, const std::string& to) override {
      return Dead() ? Gone(to) : FileSystemWrapper::Rename(from, to);
    }
    Status Remove(const std::string& path) override {
      return Dead() ? Gone(path) : FileSystemWrapper::Remove(path);
    }
    Status Link(const std::string& existing, const std::string& link) override {
      return Dead() ? Gone(link) : FileSystemWrapper::Link(existing, link);
    }
  };
  InProcessRun run;
  run.AddPicture(0, 4, 4);
  ASSERT_EQ(run.Convert(), kExitFinished);
  const std::string old_table = run.Table(), old_data = run.PixelData();
  const fs::path mark = fs::path(run.folder()) / kDataFolder / kByteOrderMarkName;
  run.AddPicture(1, 2, 2);
  DyingFileSystem counting;
  counting.alive = 1 << 30;
  WriteBytes(mark, ByteOrderMarkText());
  ASSERT_EQ(run.Convert(counting), kExitFinished);
  const std::string new_table = run.Table(), new_data = run.PixelData();
  const int changes = counting.changes;
  unsigned old_pairs = 0, new_pairs = 0, interrupted = 0;
  for (int alive = 0; alive <= changes; ++alive) {
    SCOPED_TRACE("dead after " + std::to_string(alive) + " of " + std::to_string(changes));
    ASSERT_EQ(run.Convert(), kExitFinished);  // the new pair, then the old one back
    fs::remove(PicturePath(run.folder(), 1));
    ASSERT_EQ(run.Convert(), kExitFinished);
    run.AddPicture(1, 2, 2);
    WriteBytes(mark, ByteOrderMarkText());
    DyingFileSystem dying;
    dying.alive = alive;
    (void)run.Convert(dying);
    std::string refusal;
    const int checked = Check(run, &refusal);
    const bool marked = fs::exists(mark);
    if (run.Table() == old_table && run.PixelData() == old_data && checked == 0 && marked) {
      ++old_pairs;
    } else if (run.Table() == new_table && run.PixelData() == new_data && checked == 0 && !marked) {
      ++new_pairs;
    } else {
      ASSERT_EQ(checked, kUnpackInconsistent);
      ASSERT_NE(refusal.find("are in the middle of a replace"), std::string::npos) << refusal;
      ++interrupted;
      FaultyFileSystem failing;
      failing.Add({Call::kWrite, kPixelDataName, EIO});
      EXPECT_EQ(run.Convert(failing), kExitFailed);
      EXPECT_TRUE(run.err.find("note: finished the replace of the files in ") !=
                      std::string::npos ||
                  run.err.find("note: removed the record of a replace in ") != std::string::npos)
          << run.err;
      EXPECT_EQ(Check(run), kUnpackConsistent);
      EXPECT_TRUE(run.Table() == new_table && run.PixelData() == new_data);
      EXPECT_FALSE(fs::exists(mark));  // gone with the old pair, in the finished commit
    }
    EXPECT_EQ(run.Convert(), kExitFinished);
    EXPECT_EQ(Check(run), kUnpackConsistent);
    EXPECT_TRUE(run.Table() == new_table && run.PixelData() == new_data);
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_TRUE(run.Leftovers().empty()) << run.Leftovers().front();
  }
  EXPECT_GT(old_pairs, 0u);
  EXPECT_GT(interrupted, 0u);
  EXPECT_GT(new_pairs, 0u);
}

// The report is the tool's output too: a full disk under it fails the run, but
// the pair is right, so it is replaced.
TEST(ConversionRunTest, AReportThatCannotBeWrittenIsAFailure) {
#if defined(_WIN32)
  GTEST_SKIP() << "no /dev/full on Windows (Wine finds its own)";
#endif
  InProcessRun run;
  run.AddPicture(0, 3, 3);
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(run.Convert(RealFileSystem(), full), kExitFailed);
  EXPECT_EQ(run.err, "rgb565pack: cannot write standard output: No space left on device\n");
  EXPECT_EQ(run.PixelData().size(), 18u);
}

// Outputs that are not regular files, or not two files, are refused before
// anything is written; the series is still walked and reported.
TEST(ConversionRunTest, OutputsThatAreNotTwoRegularFilesAreRefused) {
  InProcessRun run;
  run.AddPicture(0, 3, 3);
  const fs::path table = TablePath(run.folder()), pixel_data = PixelDataPath(run.folder());
  WriteBytes(pixel_data, "old");
  fs::create_directory(table);
  EXPECT_EQ(run.Convert(), kExitFailed);
  EXPECT_EQ(run.out, "000.BMP\txsize 3  ,ysize 3  \n");
  EXPECT_EQ(run.err, "rgb565pack: " + table.string() + " is a folder, not a regular file\n");
  EXPECT_EQ(ReadBytes(pixel_data), "old");

#if !defined(_WIN32)  // links are POSIX things
  fs::remove(table);
  fs::create_symlink(kPixelDataName, table);
  EXPECT_EQ(run.Convert(), kExitFailed);
  EXPECT_EQ(run.err, "rgb565pack: " + table.string() + " and " + pixel_data.string() +
                         " are the same file: each must be a file of its own\n");
  EXPECT_EQ(ReadBytes(pixel_data), "old");
  EXPECT_TRUE(run.Leftovers().empty());
#endif
}

// Pictures that claim 65535 x 32767 and more (54-byte files; the missing pixels
// read as 0) take BMPDATA.BIN past 4 GiB - 1: the pair is written as the
// format allows, with a warning that 32-bit readers cannot read it, as long as
// every picture starts where TABLE.BIN's 32-bit offset can say; the last even
// offset, 0xFFFFFFFE, still can. A picture that would start past it stops the
// run before it, and the old pair stays.
TEST(ConversionRunTest, PastFourGibibytes) {
  const std::string warning =
      "warning: BMPDATA.BIN ends past byte 4294967295 (4 GiB - 1) from {last} on: 32-bit "
      "readers, rgb565pack_reader among them, cannot read this pair";
  const struct {
    const char* what;
    std::vector<std::pair<uint16_t, uint16_t>> sizes;
    int status;
    std::string message;  // a line on standard error, after "rgb565pack: "
  } cases[] = {
      {"the last picture ends past 4 GiB - 1",
       {{65535, 32767}, {65535, 3}},
       kExitFinished,
       warning},
      {"the last picture starts at 0xFFFFFFFE",
       {{65535, 32767}, {49151, 2}, {2, 2}},
       kExitFinished,
       warning},
      {"the last picture would start past 4 GiB",
       {{65535, 32767}, {65535, 3}, {2, 2}},
       kExitFailed,
       "cannot place {last}: its pixels would start at byte 4295163900 of BMPDATA.BIN, past the "
       "4 GiB that TABLE.BIN's 32-bit offset can hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InProcessRun run;
    WriteBytes(TablePath(run.folder()), "old table");
    for (unsigned number = 0; number < c.sizes.size(); ++number) {
      const auto header = EncodeBmpHeader(c.sizes[number].first, c.sizes[number].second);
      WriteBytes(PicturePath(run.folder(), number), std::string(header.begin(), header.end()));
    }
    FaultyFileSystem files;
    files.DiscardWritesTo(kPixelDataName);  // the test's disk need not hold 4 GiB
    EXPECT_EQ(run.Convert(files), c.status);
    std::string message = "rgb565pack: " + c.message + "\n";
    message.replace(message.find("{last}"), 6,
                    PicturePath(run.folder(), static_cast<unsigned>(c.sizes.size() - 1)));
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_EQ(run.Table().size(), c.status == kExitFinished ? 16 * c.sizes.size() : 9);
  }
}

// An interrupt before the commit point calls the commit off: the old pair,
// and the run ends by the signal. One after it is held: the new pair, and
// the run finishes as it would have. The way the run ends tells which pair
// is there.
TEST(ConversionRunTest, TheCommitPointDecidesWhatAnInterruptLeaves) {
  const struct {
    const char* what;
    Call call;  // the call at which the interrupt comes
    int status;
    bool old_pair;
  } cases[] = {
      {"while the new files are closed", Call::kClose, kExitFailed, true},
      {"while they are renamed into place", Call::kRename, kExitFinished, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InProcessRun run;
    run.AddPicture(0, 4, 4);
    ASSERT_EQ(run.Convert(), kExitFinished);
    const std::string old_table = run.Table();
    run.AddPicture(1, 2, 2);
    InterruptFlag interrupt;
    FaultyFileSystem files;
    files.Add({c.call, kTableName, 0, 0, false, [&] { interrupt.Raise(SIGTERM); }});
    EXPECT_EQ(run.Convert(files, nullptr, &interrupt), c.status) << run.err;
    EXPECT_EQ(interrupt.raised(), c.old_pair);  // then the program ends by the signal
    EXPECT_EQ(run.Table() == old_table, c.old_pair);
    EXPECT_EQ(run.err.find("interrupted by") != std::string::npos, c.old_pair) << run.err;
    EXPECT_TRUE(run.Leftovers().empty()) << run.Leftovers().front();
  }
}

// Two runs at once in one folder: the second waits for the first, says so
// once, and then writes its own pair whole; neither removes the other's files
// nor says anything false.
TEST(ConversionRunTest, ASecondRunWaitsForTheFirst) {
  InProcessRun run;
  run.AddPicture(0, 4, 4);
  struct SeesTheLock : FileSystemWrapper {
    Status TryLock(const std::string& path, File* lock, bool* busy) override {
      const Status locked = FileSystemWrapper::TryLock(path, lock, busy);
      if (*busy) waiting = true;
      return locked;
    }
    std::atomic<bool> waiting{false};
  } second_files;
  int second_status = -1;
  std::thread second_run;
  FaultyFileSystem first_files;
  // Between the first run's last write and its commit, the second starts,
  // with one more picture.
  first_files.Add({Call::kRename, kPixelDataName, 0, 0, false, [&] {
                     run.AddPicture(1, 3, 3);
                     second_run = std::thread([&] {
                       std::FILE* out = std::fopen((run.dir / "second-out").c_str(), "w+b");
                       std::FILE* err = std::fopen((run.dir / "second-err").c_str(), "w+b");
                       second_status = RunConversion(run.folder(), out, err, second_files);
                       std::fclose(out);
                       std::fclose(err);
                     });
                     for (int i = 0; i < 500 && !second_files.waiting; ++i) {
                       std::this_thread::sleep_for(std::chrono::milliseconds(10));
                     }
                   }});
  EXPECT_EQ(run.Convert(first_files), kExitFinished);
  second_run.join();
  EXPECT_TRUE(second_files.waiting);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(second_status, kExitFinished);
  EXPECT_EQ(ReadBytes(run.dir / "second-err"),
            "rgb565pack: waiting for another rgb565pack writing " +
                InFolder(run.folder(), kDataFolder) + "\n");
  EXPECT_EQ(run.Table().size(), 32u);  // the second's pair, whole
  EXPECT_EQ(run.PixelData().size(), 2u * (16 + 9));
  EXPECT_TRUE(run.Leftovers().empty()) << run.Leftovers().front();
}

// A BMP_FILE that is a link to a folder of pictures is that folder.
TEST(ConversionRunTest, APictureFolderMayBeALink) {
#if defined(_WIN32)
  GTEST_SKIP() << "links are POSIX things";
#endif
  InProcessRun run;
  fs::rename(run.dir.path() / kPictureFolder, run.dir.path() / "pictures");
  fs::create_directory_symlink("pictures", run.dir.path() / kPictureFolder);
  run.AddPicture(0, 2, 2);
  EXPECT_EQ(run.Convert(), kExitFinished);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.Table().size(), 16u);
}

// A picture with no pixels is packed as the format allows, with a note: its
// entry is there, and nothing draws.
TEST(ConversionRunTest, APictureWithNoPixelsGetsANote) {
  InProcessRun run;
  run.AddPicture(0, 0, 5);
  run.AddPicture(1, 2, 2);
  EXPECT_EQ(run.Convert(), kExitFinished);
  EXPECT_EQ(run.err, "rgb565pack: note: " + PicturePath(run.folder(), 0) +
                         " is 0 x 5: it has no pixels, so its entry is in TABLE.BIN but nothing "
                         "draws\n");
  EXPECT_EQ(run.Table().size(), 32u);
}

// Run where there is no BMP_FILE folder: the pair there stays, whatever it is,
// and the one advice is where to run.
TEST(ConversionRunTest, NoPictureFolderChangesNothing) {
  InProcessRun run;
  fs::remove(run.dir.path() / kPictureFolder);
  WriteBytes(TablePath(run.folder()), "old table");
  EXPECT_EQ(run.Convert(), kExitFailed);
  EXPECT_EQ(run.out, "There is no BMP file!!!\n");
  EXPECT_EQ(run.err, "rgb565pack: there is no " + InFolder(run.folder(), kPictureFolder) +
                         " folder: run rgb565pack in the folder that holds BMP_FILE and "
                         "BMP_DATA; nothing was changed\n");
  EXPECT_EQ(run.Table(), "old table");
  EXPECT_FALSE(fs::exists(PixelDataPath(run.folder())));

  // Without BMP_DATA either, that is still the one advice: not mkdir.
  const std::string advice = run.err;
  fs::remove_all(run.dir.path() / kDataFolder);
  EXPECT_EQ(run.Convert(), kExitFailed);
  EXPECT_EQ(run.err, advice);
}

}  // namespace
}  // namespace rgb565pack
