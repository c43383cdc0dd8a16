#include "picture_input/natural_order.h"

#include <algorithm>

#include "display_data/latin_letters.h"

namespace rgb565pack {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// <0, 0 or >0 as the natural order puts `left` before, with or after `right`.
int NaturalCompare(const std::string& left, const std::string& right) {
  size_t i = 0, j = 0;
  while (i < left.size() && j < right.size()) {
    if (IsDigit(left[i]) && IsDigit(right[j])) {
      // Numbers: without leading zeros, the longer is larger; else digit by digit.
      size_t a = i, b = j;
      while (a < left.size() && left[a] == '0') ++a;
      while (b < right.size() && right[b] == '0') ++b;
      size_t a_end = a, b_end = b;
      while (a_end < left.size() && IsDigit(left[a_end])) ++a_end;
      while (b_end < right.size() && IsDigit(right[b_end])) ++b_end;
      // Comparing digit counts avoids converting to an integer, which a long run could overflow:
      // "10" has 2 digits to the 1 of "9", so it is larger. A run of zeros counts as 0 digits.
      if (a_end - a != b_end - b) return a_end - a < b_end - b ? -1 : 1;
      for (; a < a_end; ++a, ++b) {
        if (left[a] != right[b]) return left[a] < right[b] ? -1 : 1;
      }
      i = a_end;
      j = b_end;
      continue;
    }
    const char a = Lower(left[i]), b = Lower(right[j]);
    // Where char is signed, UTF-8 bytes would be negative and sort before ASCII without these
    // casts.
    if (a != b) return static_cast<unsigned char>(a) < static_cast<unsigned char>(b) ? -1 : 1;
    ++i, ++j;
  }
  if (i < left.size() || j < right.size()) return i < left.size() ? 1 : -1;
  return 0;
}

bool IsAscii(const std::string& text) {
  // As bytes: char is unsigned on aarch64 and s390x.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// `name` with its Latin letters spelled in lower-case ASCII and its combining
// marks dropped; every other character as it is.
std::string Folded(const std::string& name) {
  std::string folded;
  for (size_t at = 0; at < name.size();) {
    const Character character = CharacterAt(name, at);
    if (character.length <= 1) {  // ASCII, or a byte that is not UTF-8
      folded += name[at++];
      continue;
    }
    if (const char* letters = LatinLetters(character.code)) {
      for (const char* c = letters; *c != '\0'; ++c) folded += Lower(*c);
    } else if (!IsCombiningMark(character.code)) {
      folded.append(name, at, character.length);
    }
    at += character.length;
  }
  return folded;
}

}  // namespace

bool NaturalLess(const std::string& left, const std::string& right) {
  // Most names are ASCII, which folding leaves as they are.
  const int natural = IsAscii(left) && IsAscii(right) ? NaturalCompare(left, right)
                                                      : NaturalCompare(Folded(left), Folded(right));
  return natural != 0 ? natural < 0 : left < right;
}

}  // namespace rgb565pack
