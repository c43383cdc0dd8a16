// What a folder of pictures gives, for rgb565pack's FOLDER argument and for a
// folder dropped on the page alike: what it holds whose names end in a
// picture format's extension (picture_header.h), in natural order, and not
// hidden files (a name that begins with a dot, as a shell's * leaves them).
// Nothing is read from its folders: one is left out like any other file that
// is not a picture. What is left out is named in notes: files in formats that
// rgb565pack does not read, by their extensions (other_formats.h), with the
// command that converts them, and the rest.
#ifndef RGB565PACK_PICTURE_INPUT_FOLDER_PICTURES_H_
#define RGB565PACK_PICTURE_INPUT_FOLDER_PICTURES_H_

#include <string>
#include <vector>

namespace rgb565pack {

struct FolderPictures {
  std::vector<std::string> pictures;  // in natural order
  std::vector<std::string> not_read;  // "logo.svg (SVG)", each name printable (printable_name.h)
  std::vector<std::string> left_out;  // the others; hidden files are in none
};

// Sorts the names of what one folder holds.
FolderPictures SortFolder(std::vector<std::string> names);

// The notes on what `folder` left out, in the words of rgb565pack's notes:
// "left out of FOLDER, in formats that rgb565pack does not read: logo.svg
// (SVG); convert them to PNG first, ...", then "left out of FOLDER, not
// pictures by their names (PNG, JPEG, GIF, WebP, BMP): a, b"; none when
// nothing was left out.
std::vector<std::string> FolderNotes(const std::string& folder, const FolderPictures& sorted);

// "a, b, c, d, e and 2 more": the first five names, each quoted where it must
// be (printable_name.h), and a count of the rest, as a note lists names.
std::string SomeNames(const std::vector<std::string>& names);

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_FOLDER_PICTURES_H_
