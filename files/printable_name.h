// File names as messages print them. A name comes from outside (a folder
// listing, a link, the command line) and may hold an escape sequence, a newline
// or bytes that are not UTF-8; printed raw, it could move the terminal or forge
// a line of the program's own. Such a name is quoted as a shell would read it
// back, the way coreutils quotes names:
//   "a\033[2Jb"  ->  'a'$'\033''[2Jb'
// Any other name, UTF-8 text included, is printed as it is.
#ifndef RGB565PACK_FILES_PRINTABLE_NAME_H_
#define RGB565PACK_FILES_PRINTABLE_NAME_H_

#include <cstddef>
#include <string>

namespace rgb565pack {

std::string PrintableName(const std::string& name);

// The length of the printable UTF-8 character that starts at byte `at` of
// `text`, or 0 when the bytes there are not one: a stray continuation byte,
// an overlong form, a surrogate, a cut sequence, or a control character (C0,
// DEL or C1).
size_t PrintableCharacterAt(const std::string& text, size_t at);

}  // namespace rgb565pack

#endif  // RGB565PACK_FILES_PRINTABLE_NAME_H_
