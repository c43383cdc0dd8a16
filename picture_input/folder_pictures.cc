#include "picture_input/folder_pictures.h"

#include <algorithm>
#include <utility>

#include "files/printable_name.h"
#include "picture_input/natural_order.h"
#include "picture_input/picture_header.h"

namespace rgb565pack {
namespace {

constexpr size_t kNamesInANote = 5;

}  // namespace

FolderPictures SortFolder(std::vector<std::string> names) {
  std::sort(names.begin(), names.end(), NaturalLess);
  FolderPictures sorted;
  for (std::string& name : names) {
    if (name.empty() || name[0] == '.') continue;  // hidden
    (HasPictureExtension(name) ? sorted.pictures : sorted.left_out).push_back(std::move(name));
  }
  return sorted;
}

std::string LeftOutNote(const std::string& folder, const std::vector<std::string>& left_out) {
  if (left_out.empty()) return "";
  std::string text = "left out of " + PrintableName(folder) +
                     ", not pictures by their names (PNG, JPEG, GIF, WebP, BMP): ";
  for (size_t i = 0; i < left_out.size() && i < kNamesInANote; ++i) {
    text += (i == 0 ? "" : ", ") + PrintableName(left_out[i]);
  }
  if (left_out.size() > kNamesInANote) {
    text += " and " + std::to_string(left_out.size() - kNamesInANote) + " more";
  }
  return text;
}

}  // namespace rgb565pack
