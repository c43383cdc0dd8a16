/*
 * Shares a folder's names out among pictures, known formats that are not read, and the rest, then
 * words the notes on the last two. The names are sorted once, before they are shared out, so each
 * list keeps the natural order. FolderNotes takes the finished lists and leaves it to SomeNames to
 * keep each listing short.
 */
#include "picture_input/folder_pictures.h"

#include <algorithm>
#include <utility>

#include "files/printable_name.h"
#include "picture_input/natural_order.h"
#include "picture_input/other_formats.h"
#include "picture_input/picture_header.h"

namespace rgb565pack {
namespace {

constexpr size_t kNamesInANote = 5;

}  // namespace

FolderPictures SortFolder(std::vector<std::string> names) {
  std::sort(names.begin(), names.end(), NaturalLess);
  FolderPictures sorted;
  for (std::string& name : names) {
    // Comes before the extension tests, so a hidden picture is dropped without a note; "." and
    // ".." go the same way.
    if (name.empty() || name[0] == '.') continue;  // hidden
    if (HasPictureExtension(name)) {
      sorted.pictures.push_back(std::move(name));
    } else if (const OtherFormat* format = OtherFormatByExtension(name)) {
      sorted.not_read.push_back(PrintableName(name) + " (" + format->name + ")");
    } else {
      // Kept as it is: SomeNames makes it printable when the note is written.
      sorted.left_out.push_back(std::move(name));
    }
  }
  return sorted;
}

std::vector<std::string> FolderNotes(const std::string& folder, const FolderPictures& sorted) {
  std::vector<std::string> notes;
  if (!sorted.not_read.empty()) {
    // Named by their extensions: a file in a folder is not opened unless it
    // is to be packed.
    notes.push_back(
        "left out of " + PrintableName(folder) +
        ", in formats that rgb565pack does not read: " + SomeNames(sorted.not_read) +
        "; convert them to PNG first, for example with ImageMagick: " + kConvertToPngCommand);
  }
  if (!sorted.left_out.empty()) {
    notes.push_back(
        "left out of " + PrintableName(folder) +
        ", not pictures by their names (PNG, JPEG, GIF, WebP, BMP): " + SomeNames(sorted.left_out));
  }
  return notes;
}

std::string SomeNames(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size() && i < kNamesInANote; ++i) {
    text += (i == 0 ? "" : ", ") + PrintableName(names[i]);
  }
  // Seven names give five and " and 2 more"; five or fewer get no count.
  if (names.size() > kNamesInANote) {
    text += " and " + std::to_string(names.size() - kNamesInANote) + " more";
  }
  return text;
}

}  // namespace rgb565pack
