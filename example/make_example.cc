// Makes the bundled example's pictures (example_pictures.h).
//   make_example DIR
//     the numbered series: DIR/BMP_FILE/000.bmp to 003.bmp, and an empty
//     DIR/BMP_DATA for rgb565pack to write into;
//   make_example --pictures FOLDER [--png]
//     the named pictures in FOLDER, made when missing: the BMP files, and with
//     --png the PNG too.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "example/example_pictures.h"
#include "program/working_folder.h"

int main(int argc, char** argv) {
  const bool named = argc >= 3 && std::strcmp(argv[1], "--pictures") == 0;
  const bool with_png = named && argc == 4 && std::strcmp(argv[3], "--png") == 0;
  if (named ? argc != 3 && !with_png : argc != 2) {
    std::fprintf(stderr,
                 "usage: make_example DIR\n       make_example --pictures FOLDER [--png]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[named ? 2 : 1];
  std::error_code error;
  bool written = false;
  if (named) {
    std::filesystem::create_directories(dir, error);
    written = rgb565pack::WriteNamedExamplePictures(dir.string(), with_png);
  } else {
    std::filesystem::create_directories(dir / rgb565pack::kPictureFolder, error);
    std::filesystem::create_directories(dir / rgb565pack::kDataFolder, error);
    written = rgb565pack::WriteExamplePictures((dir / rgb565pack::kPictureFolder).string());
  }
  if (!written) {
    std::fprintf(stderr, "make_example: cannot write the pictures in %s\n", dir.string().c_str());
    return 2;
  }
  return 0;
}
