/*
 * Orders picture names as a person would and writes the lists that tie each name to its number. A
 * picture's number is its index in the vector passed in; nothing here sorts that vector, so
 * NamesText and PicturesHeader agree only when given the same order. PicturesHeader takes its
 * macro names from PictureConstants and cleans the file names with InComment.
 */
#include "web/picture_names.h"

#include <cstdio>
#include <set>

namespace rgb565pack {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Only ASCII letters change case, whatever the locale; the bytes of a UTF-8 letter pass through as
// they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// <0, 0 or >0 as the natural order puts `left` before, with or after `right`.
int NaturalCompare(const std::string& left, const std::string& right) {
  size_t i = 0, j = 0;
  while (i < left.size() && j < right.size()) {
    if (IsDigit(left[i]) && IsDigit(right[j])) {
      // Numbers: without leading zeros, the longer is larger; else digit by digit.
      size_t a = i, b = j;
      while (a < left.size() && left[a] == '0') ++a;
      while (b < right.size() && right[b] == '0') ++b;
      // The digits are never converted to an integer, so a long run can't overflow. "02" and "2"
      // both come down to "2", and a run of zeros to nothing.
      size_t a_end = a, b_end = b;
      while (a_end < left.size() && IsDigit(left[a_end])) ++a_end;
      while (b_end < right.size() && IsDigit(right[b_end])) ++b_end;
      if (a_end - a != b_end - b) return a_end - a < b_end - b ? -1 : 1;
      for (; a < a_end; ++a, ++b) {
        if (left[a] != right[b]) return left[a] < right[b] ? -1 : 1;
      }
      // Equal numbers may differ in leading zeros, so the two positions can drift apart from here
      // on.
      i = a_end;
      j = b_end;
      continue;
    }
    const char a = Lower(left[i]), b = Lower(right[j]);
    // Compared as unsigned so that bytes from 0x80 up sort after ASCII even where char is signed.
    if (a != b) return static_cast<unsigned char>(a) < static_cast<unsigned char>(b) ? -1 : 1;
    ++i, ++j;
  }
  if (i < left.size() || j < right.size()) return i < left.size() ? 1 : -1;
  return 0;
}

// A name on one line of a C comment: no "*/", no control character.
std::string InComment(const std::string& name) {
  std::string text;
  for (size_t i = 0; i < name.size(); ++i) {
    // With a signed char, UTF-8 bytes would be negative and count as control characters below.
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) {
      text += '?';
    } else if (name[i] == '*' && i + 1 < name.size() && name[i + 1] == '/') {
      // Only the star is consumed; the slash follows on the next pass, which gives "* /".
      text += "* ";
    } else {
      text += name[i];
    }
  }
  return text;
}

}  // namespace

// Names that differ only in case or leading zeros tie in NaturalCompare. The plain comparison then
// decides, so only identical names are equivalent and a sorted order doesn't depend on the input
// order.
bool NaturalLess(const std::string& left, const std::string& right) {
  const int natural = NaturalCompare(left, right);
  return natural != 0 ? natural < 0 : left < right;
}

// Returns one constant per name, in the same order. Earlier names get first claim, so reordering
// the input can change which one carries a suffix.
std::vector<std::string> PictureConstants(const std::vector<std::string>& names) {
  std::vector<std::string> constants;
  std::set<std::string> taken;
  for (const std::string& name : names) {
    const size_t dot = name.rfind('.');
    // A leading dot starts the name rather than an extension, so ".hidden" is kept whole.
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    std::string constant = "PICTURE_";
    for (char c : stem) {
      const char upper = Upper(c);
      constant += (upper >= 'A' && upper <= 'Z') || IsDigit(upper) ? upper : '_';
    }
    std::string unique = constant;
    // Each candidate is checked against all constants given out so far, suffixed ones included:
    // after "a.png" and "a.jpg" have taken PICTURE_A and PICTURE_A_2, "a_2.png" gets
    // PICTURE_A_2_2.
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
    // Three digits is a minimum width: index 1000 is written with four.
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
