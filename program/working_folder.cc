/*
 * Builds picture file names and joins them to the working folder's paths.
 */
#include "program/working_folder.h"

#include <cstdio>

namespace rgb565pack {

std::string PictureName(unsigned number) {
  char name[16];
  // 7 gives "007.bmp"; even a ten-digit number fits the 16 bytes.
  std::snprintf(name, sizeof name, "%03u.bmp", number);
  return name;
}

std::string InFolder(const std::string& folder, const char* subfolder) {
  return JoinPath(folder, subfolder);
}

std::string InFolder(const std::string& folder, const char* subfolder, const std::string& name) {
  return JoinPath(InFolder(folder, subfolder), name);
}

}  // namespace rgb565pack
