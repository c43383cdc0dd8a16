/*
 * Decodes a name one UTF-8 character at a time and quotes the whole name if any part is
 * unprintable. PrintableName walks it twice with PrintableCharacterAt, first to see whether quotes
 * are needed, then to build the quoted text.
 */
#include "files/printable_name.h"

#include <cstddef>
#include <cstdint>

namespace rgb565pack {

size_t PrintableCharacterAt(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t first = byte(at);
  if (first < 0x80) return first >= 0x20 && first != 0x7F ? 1 : 0;
  size_t length = 0;
  uint32_t code = 0, least = 0;
  if ((first & 0xE0) == 0xC0) {
    // `least` is the smallest code that needs this length: C0 AF decodes to 0x2F, below 0x80, so
    // it is refused as overlong.
    length = 2, code = first & 0x1F, least = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3, code = first & 0x0F, least = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4, code = first & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  const bool valid = code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  const bool control = code >= 0x80 && code <= 0x9F;
  return valid && !control ? length : 0;
}

std::string PrintableName(const std::string& name) {
  bool plain = true;
  for (size_t at = 0, length; plain && at < name.size(); at += length) {
    length = PrintableCharacterAt(name, at);
    plain = length != 0;
  }
  if (plain) return name;

  std::string quoted = "'";
  for (size_t at = 0; at < name.size();) {
    const size_t length = PrintableCharacterAt(name, at);
    if (length == 0) {
      // Steps over one byte only, so that a good character right after a bad byte is still found.
      const auto byte = static_cast<uint8_t>(name[at++]);
      // 0x1B splits into 0, 3 and 3, giving \033.
      const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                            static_cast<char>('0' + ((byte >> 3) & 7)),
                            static_cast<char>('0' + (byte & 7)), '\0'};
      quoted += std::string("'$'") + octal + "''";
    } else if (name[at] == '\'') {
      // Single quotes cannot hold a quote, so they close, an escaped one follows, and they open
      // again.
      quoted += "'\\''";
      ++at;
    } else {
      quoted.append(name, at, length);
      at += length;
    }
  }
  return quoted + "'";
}

}  // namespace rgb565pack
