#include "display_data/picture_names.h"

#include <cstdint>
#include <cstdio>
#include <map>

#include "display_data/latin_letters.h"
#include "files/printable_name.h"

namespace rgb565pack {
namespace {

bool IsAsciiDigit(uint32_t code) { return code >= '0' && code <= '9'; }

// Characters that only part words, as spaces and punctuation do: ASCII's
// others, Latin-1's signs (U+0080 to U+00BF, × and ÷), General Punctuation
// (U+2000 to U+206F), and the ideographic space, comma and full stop.
bool PartsWords(uint32_t code) {
  return code < 0xC0 || code == 0xD7 || code == 0xF7 || (code >= 0x2000 && code <= 0x206F) ||
         (code >= 0x3000 && code <= 0x3002) || code == 0xFEFF;
}

// Characters that add nothing: combining marks, and the variation selectors
// that ask for a character's emoji or text form.
bool AddsNothing(uint32_t code) {
  return IsCombiningMark(code) || (code >= 0xFE00 && code <= 0xFE0F);
}

// A character outside the Latin script as a word of its own: U and its code
// point, at least four hex digits ("日" is U65E5, "😀" U1F600).
std::string CodePointWord(uint32_t code) {
  char word[16];
  std::snprintf(word, sizeof word, "U%04X", static_cast<unsigned>(code));
  return word;
}

// `text` as the words of an identifier: A-Z and 0-9, the words joined by
// single "_", none at either end. Latin letters are spelled without their
// marks and join their neighbours; every other letter, symbol or emoji is a
// word of its own, by its code point; spaces and punctuation part words.
// Empty when nothing in `text` is a letter, digit or symbol.
std::string Cleaned(const std::string& text) {
  std::string cleaned;
  bool gap = false;
  const auto add = [&](const std::string& letters) {
    if (gap && !cleaned.empty()) cleaned += '_';
    gap = false;
    cleaned += letters;
  };
  for (size_t at = 0; at < text.size();) {
    const Character character = CharacterAt(text, at);
    if (character.length == 0) {  // a control character, or a byte that is not UTF-8
      gap = true;
      ++at;
      continue;
    }
    at += character.length;
    const uint32_t code = character.code;
    if (IsAsciiDigit(code)) {
      add(std::string(1, static_cast<char>(code)));
    } else if (const char* letters = LatinLetters(code)) {
      add(letters);
    } else if (AddsNothing(code)) {
      continue;
    } else if (PartsWords(code)) {
      gap = true;
    } else {
      gap = true;
      add(CodePointWord(code));
      gap = true;
    }
  }
  return cleaned;
}

// `text` spelled character by character, for a part of a name that has no
// letter, digit or symbol in it ("__" is U005F_U005F): every character by its
// code point, every byte that is not one as X and its value ("\xFF" is XFF).
std::string Spelled(const std::string& text) {
  std::string spelled;
  for (size_t at = 0; at < text.size();) {
    const Character character = CharacterAt(text, at);
    std::string word;
    if (character.length == 0) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "X%02X",
                    static_cast<unsigned>(static_cast<uint8_t>(text[at])));
      word = byte;
      ++at;
    } else {
      word = CodePointWord(character.code);
      at += character.length;
    }
    spelled += (spelled.empty() ? "" : "_") + word;
  }
  return spelled;
}

// A part of a name as words: cleaned, or spelled where cleaning leaves nothing.
std::string Words(const std::string& text) {
  std::string cleaned = Cleaned(text);
  return cleaned.empty() ? Spelled(text) : cleaned;
}

struct Parts {
  std::string stem, extension;  // as words
};
Parts PartsOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {Words(name), ""};
  return {Words(name.substr(0, dot)), Words(name.substr(dot + 1))};
}

// A name on one line of a C comment: no "*/", no control character.
std::string InComment(const std::string& name) {
  std::string text;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) {
      text += '?';
    } else if (name[i] == '*' && i + 1 < name.size() && name[i + 1] == '/') {
      // Only the "*" is consumed here; the next round appends the "/", which makes "* /" and
      // leaves the comment open.
      text += "* ";
    } else {
      text += name[i];
    }
  }
  return text;
}

// A name on one line of names.txt (see picture_names.h).
std::string Escaped(const std::string& name) {
  std::string text;
  for (size_t at = 0; at < name.size();) {
    const size_t length = PrintableCharacterAt(name, at);
    const char c = name[at];
    // A backslash is escaped although it is printable, because Unescaped takes it as the start of
    // an escape.
    if (length != 0 && c != '\\') {
      text.append(name, at, length);
      at += length;
      continue;
    }
    if (c == '\\') {
      text += "\\\\";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\t') {
      text += "\\t";
    } else {
      char hex[8];
      // The cast to uint8_t comes first, because a negative char would widen to FFFFFFFF instead
      // of FF.
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<uint8_t>(c)));
      text += hex;
    }
    ++at;
  }
  return text;
}

// Returns -1 for anything else, which lets Unescaped test a character before using its value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reverses Escaped, and is lenient with text that Escaped would not write: no input is an error.
std::string Unescaped(const std::string& text) {
  std::string name;
  for (size_t at = 0; at < text.size(); ++at) {
    // A backslash with nothing after it stands for itself.
    if (text[at] != '\\' || at + 1 == text.size()) {
      name += text[at];
      continue;
    }
    const char next = text[++at];
    if (next == 'n') {
      name += '\n';
    } else if (next == 'r') {
      name += '\r';
    } else if (next == 't') {
      // `at` is on the "x" here, so both digits must lie within the text. "\x07" gives 0 * 16 + 7,
      // and the loop's own step then passes the last digit. Without two hex digits the backslash
      // is dropped and the "x" kept.
      name += '\t';
    } else if (next == 'x' && at + 2 < text.size() && HexDigit(text[at + 1]) >= 0 &&
               HexDigit(text[at + 2]) >= 0) {
      name += static_cast<char>(HexDigit(text[at + 1]) * 16 + HexDigit(text[at + 2]));
      at += 2;
    } else {
      name += next;  // "\\", and anything else as it stands
    }
  }
  return name;
}

}  // namespace

Status PictureConstants(const std::vector<std::string>& names,
                        std::vector<std::string>* constants) {
  constants->clear();
  std::vector<Parts> parts;
  std::map<std::string, size_t> stems;  // how many names clean to each stem
  for (const std::string& name : names) {
    parts.push_back(PartsOf(name));
    ++stems[parts.back().stem];
  }
  std::string problems;
  const auto problem = [&](const std::string& line) {
    problems += (problems.empty() ? "" : "\n") + line;
  };
  std::map<std::string, size_t> owners;  // constant -> the first name that gave it
  for (size_t i = 0; i < names.size(); ++i) {
    const Parts& part = parts[i];
    if (part.stem.empty()) {  // only an empty name has no words
      problem("a picture without a name gives no constant for pictures.h");
      constants->push_back("");
      continue;
    }
    std::string constant = "PICTURE_" + part.stem;
    if (stems[part.stem] > 1) {
      if (part.extension.empty()) {
        // Its stem alone would be a constant that another picture had before.
        problem(PrintableName(names[i]) +
                " shares its name with another picture and has no extension to tell them "
                "apart in pictures.h; rename it");
        constants->push_back("");
        continue;
      }
      constant += "_" + part.extension;
    }
    const auto [owner, first] = owners.emplace(constant, i);
    if (!first) {
      problem(PrintableName(names[owner->second]) + " and " + PrintableName(names[i]) +
              " would both be " + constant + " in pictures.h; rename one of them");
    }
    constants->push_back(constant);
  }
  if (problems.empty()) return Status::Ok();
  constants->clear();
  return Status::Inconsistent(problems);
}

std::string NamesText(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    char number[32];
    // Pads to the three digits that NamesFromText expects: 7 is written "007".
    std::snprintf(number, sizeof number, "%03zu ", i);
    text += number + Escaped(names[i]) + "\n";
  }
  return text;
}

std::vector<std::string> NamesFromText(const std::string& text, size_t count) {
  std::vector<std::string> names(count);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    // The last line may lack its newline; start then moves past the end and the loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Accepts CRLF line ends. A carriage return in the name itself was written as an escape, so it
    // is not lost here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Three digits, a space and at least one character of name make five.
    if (line.size() < 5 || line[3] != ' ') continue;
    size_t number = 0;
    bool digits = true;
    for (size_t i = 0; i < 3; ++i) {
      digits = digits && line[i] >= '0' && line[i] <= '9';
      // This is worked out even for characters that are not digits; the result is used only while
      // `digits` holds.
      number = number * 10 + static_cast<size_t>(line[i] - '0');
    }
    // Numbers from `count` up are dropped, and if a number is repeated its last line wins.
    if (digits && number < count) names[number] = Unescaped(line.substr(4));
  }
  return names;
}

std::string PicturesHeader(const std::vector<std::string>& names,
                           const std::vector<std::string>& constants, ByteOrder order,
                           bool c_arrays) {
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
  text +=
      "\n/* 1: BMPDATA.BIN's pixels are high byte first; 0: low byte first. */\n"
      "#define RGB565PACK_PIXELS_HIGH_BYTE_FIRST " +
      std::string(order == ByteOrder::kHighFirst ? "1" : "0") + "\n";
  if (c_arrays) {
    text +=
        "\n/* The pair as C arrays, defined by the C file that rgb565pack wrote with it\n"
        " * (--c-source); on AVR they are in flash (PROGMEM). */\n"
        "#include <stdint.h>\n"
        "#if defined(__AVR__)\n"
        "#include <avr/pgmspace.h>\n"
        "#define RGB565PACK_PAIR_IN_FLASH PROGMEM\n"
        "#else\n"
        "#define RGB565PACK_PAIR_IN_FLASH\n"
        "#endif\n"
        "#ifdef __cplusplus\n"
        "extern \"C\" {\n"
        "#endif\n"
        "extern const uint8_t rgb565pack_table_bin[] RGB565PACK_PAIR_IN_FLASH;\n"
        "extern const uint8_t rgb565pack_bmpdata_bin[] RGB565PACK_PAIR_IN_FLASH;\n"
        "extern const uint32_t rgb565pack_table_bin_size;\n"
        "extern const uint32_t rgb565pack_bmpdata_bin_size;\n"
        "#ifdef __cplusplus\n"
        "}\n"
        "#endif\n";
  }
  return text + "\n#endif /* RGB565PACK_PICTURES_H_ */\n";
}

}  // namespace rgb565pack
