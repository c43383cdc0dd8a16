#include "display_data/latin_letters.h"

#include <iterator>

#include "files/printable_name.h"

namespace rgb565pack {
namespace {

// The letters of Latin-1 Supplement and Latin Extended-A (U+00C0 to U+017F)
// without their marks, upper-cased, as Unicode's decompositions give them,
// with the letters that have none spelled out (ß SS, Æ AE, Ø O, Þ TH, Ł L);
// "" for the two signs among them (× and ÷).
constexpr const char* kLatinLetters[] = {
    "A", "A", "A",  "A",  "A", "A", "AE", "C",
    "E", "E", "E",  "E",  "I", "I", "I",  "I",  // U+00C0
    "D", "N", "O",  "O",  "O", "O", "O",  "",
    "O", "U", "U",  "U",  "U", "Y", "TH", "SS",  // U+00D0
    "A", "A", "A",  "A",  "A", "A", "AE", "C",
    "E", "E", "E",  "E",  "I", "I", "I",  "I",  // U+00E0
    "D", "N", "O",  "O",  "O", "O", "O",  "",
    "O", "U", "U",  "U",  "U", "Y", "TH", "Y",  // U+00F0
    "A", "A", "A",  "A",  "A", "A", "C",  "C",
    "C", "C", "C",  "C",  "C", "C", "D",  "D",  // U+0100
    "D", "D", "E",  "E",  "E", "E", "E",  "E",
    "E", "E", "E",  "E",  "G", "G", "G",  "G",  // U+0110
    "G", "G", "G",  "G",  "H", "H", "H",  "H",
    "I", "I", "I",  "I",  "I", "I", "I",  "I",  // U+0120
    "I", "I", "IJ", "IJ", "J", "J", "K",  "K",
    "K", "L", "L",  "L",  "L", "L", "L",  "L",  // U+0130
    "L", "L", "L",  "N",  "N", "N", "N",  "N",
    "N", "N", "NG", "NG", "O", "O", "O",  "O",  // U+0140
    "O", "O", "OE", "OE", "R", "R", "R",  "R",
    "R", "R", "S",  "S",  "S", "S", "S",  "S",  // U+0150
    "S", "S", "T",  "T",  "T", "T", "T",  "T",
    "U", "U", "U",  "U",  "U", "U", "U",  "U",  // U+0160
    "U", "U", "U",  "U",  "W", "W", "Y",  "Y",
    "Y", "Z", "Z",  "Z",  "Z", "Z", "Z",  "S",  // U+0170
};
constexpr uint32_t kFirstLatinLetter = 0xC0;

// The blocks after it, made from Unicode's data with Python's unicodedata:
// each code point's compatibility decomposition, marks dropped, upper-cased;
// where that is not ASCII, the letter its name gives ("LATIN SMALL LETTER B
// WITH STROKE" is B), and "" where the name gives none (schwa, ezh, clicks).
// Capital sharp s is SS, long s S, Middle-Welsh ll LL.
constexpr const char* kLatinExtendedB[] = {
    "B",  "B",  "B",  "B",  "",   "",   "",   "C",   // U+0180
    "C",  "",   "D",  "D",  "D",  "",   "",   "",    // U+0188
    "",   "F",  "F",  "G",  "",   "HV", "",   "I",   // U+0190
    "K",  "K",  "L",  "",   "",   "N",  "N",  "O",   // U+0198
    "O",  "O",  "OI", "OI", "P",  "P",  "",   "",    // U+01A0
    "",   "",   "",   "T",  "T",  "T",  "T",  "U",   // U+01A8
    "U",  "",   "V",  "Y",  "Y",  "Z",  "Z",  "",    // U+01B0
    "",   "",   "",   "",   "",   "",   "",   "",    // U+01B8
    "",   "",   "",   "",   "DZ", "DZ", "DZ", "LJ",  // U+01C0
    "LJ", "LJ", "NJ", "NJ", "NJ", "A",  "A",  "I",   // U+01C8
    "I",  "O",  "O",  "U",  "U",  "U",  "U",  "U",   // U+01D0
    "U",  "U",  "U",  "U",  "U",  "",   "A",  "A",   // U+01D8
    "A",  "A",  "AE", "AE", "G",  "G",  "G",  "G",   // U+01E0
    "K",  "K",  "O",  "O",  "O",  "O",  "",   "",    // U+01E8
    "J",  "DZ", "DZ", "DZ", "G",  "G",  "",   "",    // U+01F0
    "N",  "N",  "A",  "A",  "AE", "AE", "O",  "O",   // U+01F8
    "A",  "A",  "A",  "A",  "E",  "E",  "E",  "E",   // U+0200
    "I",  "I",  "I",  "I",  "O",  "O",  "O",  "O",   // U+0208
    "R",  "R",  "R",  "R",  "U",  "U",  "U",  "U",   // U+0210
    "S",  "S",  "T",  "T",  "",   "",   "H",  "H",   // U+0218
    "N",  "D",  "OU", "OU", "Z",  "Z",  "A",  "A",   // U+0220
    "E",  "E",  "O",  "O",  "O",  "O",  "O",  "O",   // U+0228
    "O",  "O",  "Y",  "Y",  "L",  "N",  "T",  "",    // U+0230
    "",   "",   "A",  "C",  "C",  "L",  "T",  "S",   // U+0238
    "Z",  "",   "",   "B",  "",   "",   "E",  "E",   // U+0240
    "J",  "J",  "",   "Q",  "R",  "R",  "Y",  "Y",   // U+0248
};
constexpr const char* kLatinExtendedAdditional[] = {
    "A", "A", "B",  "B",  "B", "B", "B",  "B",  // U+1E00
    "C", "C", "D",  "D",  "D", "D", "D",  "D",  // U+1E08
    "D", "D", "D",  "D",  "E", "E", "E",  "E",  // U+1E10
    "E", "E", "E",  "E",  "E", "E", "F",  "F",  // U+1E18
    "G", "G", "H",  "H",  "H", "H", "H",  "H",  // U+1E20
    "H", "H", "H",  "H",  "I", "I", "I",  "I",  // U+1E28
    "K", "K", "K",  "K",  "K", "K", "L",  "L",  // U+1E30
    "L", "L", "L",  "L",  "L", "L", "M",  "M",  // U+1E38
    "M", "M", "M",  "M",  "N", "N", "N",  "N",  // U+1E40
    "N", "N", "N",  "N",  "O", "O", "O",  "O",  // U+1E48
    "O", "O", "O",  "O",  "P", "P", "P",  "P",  // U+1E50
    "R", "R", "R",  "R",  "R", "R", "R",  "R",  // U+1E58
    "S", "S", "S",  "S",  "S", "S", "S",  "S",  // U+1E60
    "S", "S", "T",  "T",  "T", "T", "T",  "T",  // U+1E68
    "T", "T", "U",  "U",  "U", "U", "U",  "U",  // U+1E70
    "U", "U", "U",  "U",  "V", "V", "V",  "V",  // U+1E78
    "W", "W", "W",  "W",  "W", "W", "W",  "W",  // U+1E80
    "W", "W", "X",  "X",  "X", "X", "Y",  "Y",  // U+1E88
    "Z", "Z", "Z",  "Z",  "Z", "Z", "H",  "T",  // U+1E90
    "W", "Y", "A",  "S",  "S", "S", "SS", "",   // U+1E98
    "A", "A", "A",  "A",  "A", "A", "A",  "A",  // U+1EA0
    "A", "A", "A",  "A",  "A", "A", "A",  "A",  // U+1EA8
    "A", "A", "A",  "A",  "A", "A", "A",  "A",  // U+1EB0
    "E", "E", "E",  "E",  "E", "E", "E",  "E",  // U+1EB8
    "E", "E", "E",  "E",  "E", "E", "E",  "E",  // U+1EC0
    "I", "I", "I",  "I",  "O", "O", "O",  "O",  // U+1EC8
    "O", "O", "O",  "O",  "O", "O", "O",  "O",  // U+1ED0
    "O", "O", "O",  "O",  "O", "O", "O",  "O",  // U+1ED8
    "O", "O", "O",  "O",  "U", "U", "U",  "U",  // U+1EE0
    "U", "U", "U",  "U",  "U", "U", "U",  "U",  // U+1EE8
    "U", "U", "Y",  "Y",  "Y", "Y", "Y",  "Y",  // U+1EF0
    "Y", "Y", "LL", "LL", "",  "",  "Y",  "Y",  // U+1EF8
};
constexpr const char* kLatinLigatures[] = {
    "FF", "FI", "FL", "FFI", "FFL", "ST", "ST",  // U+FB00
};

struct Block {
  uint32_t first;
  const char* const* letters;
  size_t count;
};
constexpr Block kBlocks[] = {
    {kFirstLatinLetter, kLatinLetters, std::size(kLatinLetters)},
    {0x180, kLatinExtendedB, std::size(kLatinExtendedB)},
    {0x1E00, kLatinExtendedAdditional, std::size(kLatinExtendedAdditional)},
    {0xFB00, kLatinLigatures, std::size(kLatinLigatures)},
};

}  // namespace

Character CharacterAt(const std::string& text, size_t at) {
  const size_t length = PrintableCharacterAt(text, at);
  if (length == 0) return {};
  const auto first = static_cast<uint8_t>(text[at]);
  uint32_t code = length == 1 ? first : first & (0x7Fu >> length);
  for (size_t i = 1; i < length; ++i)
    code = code << 6 | (static_cast<uint8_t>(text[at + i]) & 0x3Fu);
  return {code, length};
}

const char* LatinLetters(uint32_t code) {
  static constexpr const char* kAscii[] = {
      "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
      "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
  };
  if (code >= 'A' && code <= 'Z') return kAscii[code - 'A'];
  if (code >= 'a' && code <= 'z') return kAscii[code - 'a'];
  for (const Block& block : kBlocks) {
    if (code >= block.first && code - block.first < block.count) {
      const char* letters = block.letters[code - block.first];
      return *letters != '\0' ? letters : nullptr;
    }
  }
  return nullptr;
}

bool IsCombiningMark(uint32_t code) { return code >= 0x300 && code <= 0x36F; }

}  // namespace rgb565pack
