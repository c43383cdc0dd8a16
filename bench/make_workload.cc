// Makes a benchmark working directory: DIR/BMP_FILE filled with one kind of
// picture series, and an empty DIR/BMP_DATA.
//   make_workload panel DIR   1000 pictures of 480 x 320, a common panel size
//   make_workload tiny DIR    1000 pictures of 16 x 16, for the cost per file
//   make_workload large DIR   one picture of 8192 x 8192
//   make_workload smoke DIR   20 pictures of 48 x 30, for a quick check
//   make_workload claim DIR   one 54-byte picture that claims 65535 x 8192 (1 GiB of
//                             pixel data, written for real)
//   make_workload landscape DIR, make_workload portrait DIR
//                             150 pictures of 480 x 320, and of 320 x 480: pairs of the
//                             same length, for the commit's kill loop (commit_kill_loop.py)
// Pictures of a series differ, so that no two files are alike.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bitmap_input/bmp_layout.h"
#include "program/working_folder.h"
#include "testing/bmp_file_writer.h"

namespace {

using rgb565pack::Bgr;

bool WriteSeries(const std::filesystem::path& folder, unsigned count, uint16_t xsize,
                 uint16_t ysize) {
  for (unsigned n = 0; n < count; ++n) {
    const std::string name = rgb565pack::PictureName(n);
    const auto pixel = [n](unsigned x, unsigned y) {
      return Bgr{static_cast<uint8_t>(x * 3 + n), static_cast<uint8_t>(y * 5 + x / 7),
                 static_cast<uint8_t>((x ^ y) + n * 11)};
    };
    if (!rgb565pack::WriteBmpFile((folder / name).string(), xsize, ysize, pixel)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: make_workload panel|tiny|large|smoke|claim|landscape|portrait DIR\n");
    return 2;
  }
  const std::string kind = argv[1];
  const std::filesystem::path dir = argv[2];
  std::error_code error;
  std::filesystem::remove_all(dir, error);
  std::filesystem::create_directories(dir / rgb565pack::kPictureFolder);
  std::filesystem::create_directories(dir / rgb565pack::kDataFolder);
  const auto folder = dir / rgb565pack::kPictureFolder;
  bool made = false;
  if (kind == "panel") {
    made = WriteSeries(folder, 1000, 480, 320);
  } else if (kind == "tiny") {
    made = WriteSeries(folder, 1000, 16, 16);
  } else if (kind == "large") {
    made = WriteSeries(folder, 1, 8192, 8192);
  } else if (kind == "smoke") {
    made = WriteSeries(folder, 20, 48, 30);
  } else if (kind == "landscape") {
    made = WriteSeries(folder, 150, 480, 320);
  } else if (kind == "portrait") {
    made = WriteSeries(folder, 150, 320, 480);
  } else if (kind == "claim") {
    const auto header = rgb565pack::EncodeBmpHeader(65535, 8192);
    std::ofstream file(folder / "000.bmp", std::ios::binary);
    made = bool(file.write(reinterpret_cast<const char*>(header.data()), header.size()));
  } else {
    std::fprintf(stderr, "make_workload: unknown workload %s\n", kind.c_str());
    return 2;
  }
  if (!made) {
    std::fprintf(stderr, "make_workload: cannot write the pictures in %s\n", argv[2]);
    return 2;
  }
  return 0;
}
