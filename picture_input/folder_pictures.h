// What a folder of pictures gives, for rgb565pack's FOLDER argument and for a
// folder dropped on the page alike: what it holds whose names end in a
// picture format's extension (picture_header.h), in natural order, and not
// hidden files (a name that begins with a dot, as a shell's * leaves them).
// Nothing is read from its folders: one is left out like any other file that
// is not a picture, and what is left out is named in a note.
#ifndef RGB565PACK_PICTURE_INPUT_FOLDER_PICTURES_H_
#define RGB565PACK_PICTURE_INPUT_FOLDER_PICTURES_H_

#include <string>
#include <vector>

namespace rgb565pack {

struct FolderPictures {
  std::vector<std::string> pictures;  // in natural order
  std::vector<std::string> left_out;  // in natural order; hidden files are in neither
};

// Sorts the names of what one folder holds.
FolderPictures SortFolder(std::vector<std::string> names);

// "left out of FOLDER, not pictures by their names (PNG, JPEG, GIF, WebP,
// BMP): a, b, c, d, e and 2 more", each name quoted where it must be
// (printable_name.h); empty when nothing was left out.
std::string LeftOutNote(const std::string& folder, const std::vector<std::string>& left_out);

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_FOLDER_PICTURES_H_
