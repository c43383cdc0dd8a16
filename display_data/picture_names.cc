#include "display_data/picture_names.h"

#include <cstdint>
#include <cstdio>
#include <map>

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

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The code point of the two-byte UTF-8 character at `at`, or 0 when there is none.
uint32_t TwoByteCharacterAt(const std::string& text, size_t at) {
  const auto first = static_cast<uint8_t>(text[at]);
  if ((first & 0xE0) != 0xC0 || at + 1 >= text.size()) return 0;
  const auto second = static_cast<uint8_t>(text[at + 1]);
  if ((second & 0xC0) != 0x80) return 0;
  return uint32_t{first & 0x1Fu} << 6 | (second & 0x3Fu);
}

// `text` as the words of an identifier: A-Z and 0-9, the words joined by
// single "_", none at either end; empty when nothing in it is usable.
std::string Cleaned(const std::string& text) {
  std::string cleaned;
  bool gap = false;
  const auto add = [&](const std::string& letters) {
    if (gap && !cleaned.empty()) cleaned += '_';
    gap = false;
    cleaned += letters;
  };
  for (size_t at = 0; at < text.size();) {
    if (IsAsciiLetterOrDigit(text[at])) {
      add(std::string(1, Upper(text[at])));
      ++at;
      continue;
    }
    const uint32_t code = TwoByteCharacterAt(text, at);
    if (code >= kFirstLatinLetter && code - kFirstLatinLetter < std::size(kLatinLetters) &&
        *kLatinLetters[code - kFirstLatinLetter] != '\0') {
      add(kLatinLetters[code - kFirstLatinLetter]);
      at += 2;
      continue;
    }
    gap = true;
    ++at;
  }
  return cleaned;
}

struct Parts {
  std::string stem, extension;  // cleaned
};
Parts PartsOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {Cleaned(name), ""};
  return {Cleaned(name.substr(0, dot)), Cleaned(name.substr(dot + 1))};
}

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

// A name on one line of names.txt (see picture_names.h).
std::string Escaped(const std::string& name) {
  std::string text;
  for (size_t at = 0; at < name.size();) {
    const size_t length = PrintableCharacterAt(name, at);
    const char c = name[at];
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
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<uint8_t>(c)));
      text += hex;
    }
    ++at;
  }
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Unescaped(const std::string& text) {
  std::string name;
  for (size_t at = 0; at < text.size(); ++at) {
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
    if (part.stem.empty()) {
      problem(PrintableName(names[i]) +
              " gives no constant for pictures.h: its name has no letter or digit; rename it");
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
    std::snprintf(number, sizeof number, "%03zu ", i);
    text += number + Escaped(names[i]) + "\n";
  }
  return text;
}

std::vector<std::string> NamesFromText(const std::string& text, size_t count) {
  std::vector<std::string> names(count);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 5 || line[3] != ' ') continue;
    size_t number = 0;
    bool digits = true;
    for (size_t i = 0; i < 3; ++i) {
      digits = digits && line[i] >= '0' && line[i] <= '9';
      number = number * 10 + static_cast<size_t>(line[i] - '0');
    }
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
