// Makes the bundled example working directory: DIR/BMP_FILE with a few small
// pictures (example_pictures.h), and an empty DIR/BMP_DATA for rgb565pack to
// write into.
//   make_example DIR
#include <cstdio>
#include <filesystem>

#include "example/example_pictures.h"
#include "program/working_folder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_example DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir / rgb565pack::kPictureFolder, error);
  std::filesystem::create_directories(dir / rgb565pack::kDataFolder, error);
  if (!rgb565pack::WriteExamplePictures((dir / rgb565pack::kPictureFolder).string())) {
    std::fprintf(stderr, "make_example: cannot write the pictures in %s\n", argv[1]);
    return 2;
  }
  return 0;
}
