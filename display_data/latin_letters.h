// The Latin letters of a name without their marks, as upper-case ASCII: the
// one spelling of a letter that pictures.h's constants and the natural order
// of names share, so that both treat "Über" as "UBER" and "ﬁ" as "FI".
//
// A Latin letter is one of Latin-1 Supplement, Latin Extended-A and -B,
// Latin Extended Additional (Vietnamese among them) or the Latin ligatures
// (U+FB00 to U+FB06), taken apart as Unicode's decompositions take them
// (Ü is U, ǅ is DZ, ﬁ is FI), with the letters that have none spelled out
// (ß SS, Æ AE, Ø O, Þ TH, Ł L). Letters that are Latin only by name (Ə, the
// clicks) and the two signs among them (× and ÷) are not. A combining mark
// (U+0300 to U+036F), as names decomposed on macOS carry them, belongs to the
// letter before it.
#ifndef RGB565PACK_DISPLAY_DATA_LATIN_LETTERS_H_
#define RGB565PACK_DISPLAY_DATA_LATIN_LETTERS_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace rgb565pack {

// One UTF-8 character of a text: its code point and its length in bytes.
// `length` is 0 where the bytes are not one printable character (a control
// character, a stray or cut sequence; PrintableCharacterAt).
struct Character {
  uint32_t code = 0;
  size_t length = 0;
};
Character CharacterAt(const std::string& text, size_t at);

// The upper-case ASCII letters that the Latin letter `code` stands for, or
// nullptr when `code` is not a Latin letter above (ASCII letters included:
// they are their own).
const char* LatinLetters(uint32_t code);

// Whether `code` is a combining mark, which adds nothing to a letter's spelling.
bool IsCombiningMark(uint32_t code);

}  // namespace rgb565pack

#endif  // RGB565PACK_DISPLAY_DATA_LATIN_LETTERS_H_
