/*
 * Turns the program's arguments into one CommandLine: an action, and with it the picture options
 * or an error text. ReadCommandLine goes over the arguments twice, first for help and version,
 * then from left to right to fill in the options, so a request for help is met even beside a
 * mistake. Numbers, colours and byte orders pass through ReadNumber, ReadColour and
 * ReadByteOrderName, and the first value refused ends the reading with kError.
 */
#include "conversion_run/command_line.h"

#include <cstdlib>
#include <cstring>

#include "files/path.h"
#include "files/printable_name.h"
#include "program/working_folder.h"

namespace rgb565pack {
namespace {

// The colours that CSS and ImageMagick both name alike.
constexpr struct {
  const char* name;
  Rgb colour;
} kNamedColours[] = {
    {"black", {0, 0, 0}},       {"white", {255, 255, 255}},  {"red", {255, 0, 0}},
    {"lime", {0, 255, 0}},      {"green", {0, 128, 0}},      {"blue", {0, 0, 255}},
    {"yellow", {255, 255, 0}},  {"cyan", {0, 255, 255}},     {"aqua", {0, 255, 255}},
    {"magenta", {255, 0, 255}}, {"fuchsia", {255, 0, 255}},  {"gray", {128, 128, 128}},
    {"grey", {128, 128, 128}},  {"silver", {192, 192, 192}}, {"maroon", {128, 0, 0}},
    {"olive", {128, 128, 0}},   {"navy", {0, 0, 128}},       {"purple", {128, 0, 128}},
    {"teal", {0, 128, 128}},
};

// Gives -1 for a character that is no digit, so callers must rule that out before they calculate
// with the result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A whole number from `low` to `high`, written in decimal digits alone.
bool ReadNumber(const std::string& text, unsigned long low, unsigned long high,
                unsigned long* value) {
  // Nine digits at most keep the sum at 999999999 or less, which fits even a 32-bit unsigned long,
  // so the loop below cannot overflow. Leading zeros count towards the nine.
  if (text.empty() || text.size() > 9) return false;
  *value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    *value = *value * 10 + static_cast<unsigned long>(c - '0');
  }
  return *value >= low && *value <= high;
}

}  // namespace

// Tries the names first, then hexadecimal with or without the #; *colour is written only on
// success.
bool ReadColour(const std::string& text, Rgb* colour) {
  std::string lower;
  for (char c : text) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  for (const auto& named : kNamedColours) {
    if (lower == named.name) {
      *colour = named.colour;
      return true;
    }
  }
  const std::string hex = !lower.empty() && lower[0] == '#' ? lower.substr(1) : lower;
  // Every character is checked before any is converted, so component() never works with HexDigit's
  // -1.
  for (char c : hex) {
    if (HexDigit(c) < 0) return false;
  }
  // A single digit stands for itself doubled, and times 17 does that: in #3c8, 3 gives 51 (0x33)
  // and c gives 204 (0xcc).
  const auto component = [&](size_t at, size_t digits) {
    return static_cast<uint8_t>(digits == 2 ? HexDigit(hex[at]) * 16 + HexDigit(hex[at + 1])
                                            : HexDigit(hex[at]) * 17);
  };
  if (hex.size() == 6) {
    *colour = {component(0, 2), component(2, 2), component(4, 2)};
    return true;
  }
  if (hex.size() == 3) {
    *colour = {component(0, 1), component(1, 1), component(2, 1)};
    return true;
  }
  return false;
}

// Options and pictures may be mixed in any order. An option given twice keeps its last value.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  if (arguments.empty()) return line;
  // Help and the version are answered wherever they stand before "--".
  for (const std::string& argument : arguments) {
    // Names after "--" are pictures, even "--help". Before it, an option's value counts too: "-o
    // --help" asks for help.
    if (argument == "--") break;
    if (argument == "-h" || argument == "--help") line.action = CommandLine::Action::kHelp;
    if (argument == "--version") line.action = CommandLine::Action::kVersion;
    if (line.action != CommandLine::Action::kConvertSeries) return line;
  }
  PictureRunOptions& options = line.pictures;
  options.output_folder = InFolder(".", kDataFolder);
  const auto fail = [&](const std::string& error) {
    line.action = CommandLine::Action::kError;
    line.error = error;
    return line;
  };
  bool options_done = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options_done || argument.size() < 2 || argument[0] != '-') {
      options.inputs.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_done = true;
      continue;
    }
    // The option's name, and its value when it is joined to it ("--x=v", "-ov").
    std::string name = argument, value;
    bool joined = false;
    if (argument.compare(0, 2, "--") == 0) {
      if (const size_t equals = argument.find('='); equals != std::string::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
        joined = true;
      }
    } else if (argument.size() > 2) {
      // A short option is two characters and all the rest is its value, an = included: "-ofw"
      // gives "fw", but "-o=fw" gives "=fw".
      name = argument.substr(0, 2);
      value = argument.substr(2);
      joined = true;
    }
    // Uses the joined value if there is one, even an empty one, and else the next argument,
    // whatever it looks like: "-o -q" names a folder "-q". Moving i on keeps the loop from reading
    // that argument again as an option or a picture.
    const auto take_value = [&](std::string* out) {
      if (joined) {
        *out = value;
        return true;
      }
      if (i + 1 == arguments.size()) return false;
      *out = arguments[++i];
      return true;
    };
    const std::string shown = PrintableName(name);
    if (name == "-q" || name == "--quiet") {
      if (joined) return fail(shown + " takes no value");
      options.quiet = true;
    } else if (name == "--hard-edges") {
      // The value is optional, so only a joined one is read: in "--hard-edges x" the x stays a
      // picture and the threshold is the default.
      unsigned long threshold = kDefaultHardEdgeThreshold;
      if (joined && !ReadNumber(value, 1, 255, &threshold)) {
        return fail("--hard-edges takes an alpha from 1 to 255, not " + PrintableName(value));
      }
      options.prep.hard_edge_threshold = static_cast<unsigned>(threshold);
    } else if (name == "-o" || name == "--output") {
      // In "--output=" the value is joined but empty, which take_value accepts, so it is refused
      // here.
      if (!take_value(&value) || value.empty()) return fail(shown + " needs a folder");
      options.output_folder = value;
    } else if (name == "-b" || name == "--background") {
      if (!take_value(&value)) return fail(shown + " needs a colour");
      if (!ReadColour(value, &options.prep.background)) {
        return fail(PrintableName(value) +
                    " is not a colour: give #rrggbb, #rgb or a name such as black, white or "
                    "magenta");
      }
    } else if (name == "-d" || name == "--dither") {
      if (!take_value(&value)) return fail(shown + " needs none or ordered");
      if (value == "none") {
        options.prep.dither = Dither::kNone;
      } else if (value == "ordered") {
        options.prep.dither = Dither::kOrdered;
      } else {
        return fail("--dither takes none or ordered, not " + PrintableName(value));
      }
    } else if (name == "--byte-order") {
      if (!take_value(&value)) return fail("--byte-order needs low-first or high-first");
      if (!ReadByteOrderName(value, &options.byte_order)) {
        return fail("--byte-order takes low-first or high-first, not " + PrintableName(value));
      }
    } else if (name == "--c-source") {
      if (!take_value(&value) || value.empty()) return fail("--c-source needs a file name");
      options.c_source = value;
    } else if (name == "--panel") {
      // A missing value and a value without an x both end as npos, which is tested first so that
      // the substr calls run only with a real position. "320x240" splits at 3 into 320 and 240; a
      // second x would be refused as a non-digit.
      const size_t x = take_value(&value) ? value.find_first_of("xX") : std::string::npos;
      unsigned long width = 0, height = 0;
      if (x == std::string::npos || !ReadNumber(value.substr(0, x), 1, 65535, &width) ||
          !ReadNumber(value.substr(x + 1), 1, 65535, &height)) {
        return fail("--panel takes the panel's size as WIDTHxHEIGHT, such as 320x240");
      }
      options.panel_width = static_cast<uint32_t>(width);
      options.panel_height = static_cast<uint32_t>(height);
    } else {
      return fail("unknown option " + PrintableName(argument));
    }
  }
  if (options.inputs.empty()) {
    return fail(
        "no pictures given: name picture files or folders, or give no arguments at all "
        "to convert BMP_FILE into BMP_DATA");
  }
  // A bare name goes beside pictures.h, wherever -o puts it.
  if (!options.c_source.empty() && NameOf(options.c_source) == options.c_source) {
    // This waits until the loop is over because -o may follow --c-source: "--c-source=pictures.c
    // -o fw" must give pictures.c in fw.
    options.c_source = JoinPath(options.output_folder, options.c_source);
  }
  line.action = CommandLine::Action::kPackPictures;
  return line;
}

}  // namespace rgb565pack
