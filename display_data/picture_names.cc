#include "display_data/picture_names.h"

#include <cstdio>
#include <set>

namespace rgb565pack {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A name on one line of a C comment: no "*/", no control character.
std::string InComment(const std::string& name) {
  std::string text;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) {
      text += '?';
    } else if (name[i] == '*' && i + 1 < name.size() && name[i + 1] == '/') {
      text += "* ";
    } else {
      text += name[i];
    }
  }
  return text;
}

}  // namespace

std::vector<std::string> PictureConstants(const std::vector<std::string>& names) {
  std::vector<std::string> constants;
  std::set<std::string> taken;
  for (const std::string& name : names) {
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    std::string constant = "PICTURE_";
    for (char c : stem) {
      const char upper = Upper(c);
      constant += (upper >= 'A' && upper <= 'Z') || IsDigit(upper) ? upper : '_';
    }
    std::string unique = constant;
    for (unsigned n = 2; taken.count(unique) != 0; ++n) unique = constant + "_" + std::to_string(n);
    taken.insert(unique);
    constants.push_back(unique);
  }
  return constants;
}

std::string NamesText(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    char number[32];
    std::snprintf(number, sizeof number, "%03zu ", i);
    text += number + names[i] + "\n";
  }
  return text;
}

std::string PicturesHeader(const std::vector<std::string>& names) {
  const std::vector<std::string> constants = PictureConstants(names);
  std::string text =
      "/* pictures.h: the number of each picture in TABLE.BIN and BMPDATA.BIN, by\n"
      " * its file name, as rgb565pack numbered them. */\n"
      "#ifndef RGB565PACK_PICTURES_H_\n"
      "#define RGB565PACK_PICTURES_H_\n\n"
      "#define RGB565PACK_PICTURE_COUNT " +
      std::to_string(names.size()) + "\n\n";
  for (size_t i = 0; i < names.size(); ++i) {
    text += "#define " + constants[i] + " " + std::to_string(i) + " /* " + InComment(names[i]) +
            " */\n";
  }
  return text + "\n#endif /* RGB565PACK_PICTURES_H_ */\n";
}

}  // namespace rgb565pack
