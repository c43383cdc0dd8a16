/*
 * Sorts the .bmp names of a folder listing into four reasons for not being converted, and words
 * one line for each reason that applies. NotesOnUnconverted tests a name against the reasons in a
 * fixed order, so it lands in at most one group; Line and Few then turn a group into its sentence.
 * Names with another ending give no note.
 */
#include "conversion_run/series_notes.h"

#include <algorithm>
#include <cctype>

#include "files/printable_name.h"

namespace rgb565pack {
namespace {

constexpr size_t kNamedPerLine = 3;

std::string Lower(std::string text) {
  // The cast matters: tolower is undefined for a negative char other than EOF, and a name may hold
  // bytes above 127.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

// "a, b, c and 4 more", for at most kNamedPerLine names.
std::string Few(const std::vector<std::string>& names) {
  std::string text;
  const size_t named = std::min(names.size(), kNamedPerLine);
  for (size_t i = 0; i < named; ++i) {
    // " and " comes before the last name only when none are left to count: two names give "a and
    // b", five give "a, b, c and 2 more".
    if (i > 0) text += i + 1 == named && names.size() == named ? " and " : ", ";
    text += PrintableName(names[i]);
  }
  if (names.size() > named) text += " and " + std::to_string(names.size() - named) + " more";
  return text;
}

std::string Line(const std::vector<std::string>& names, const std::string& why) {
  return "note: " + Few(names) + (names.size() == 1 ? " was" : " were") + " not converted: " + why;
}

}  // namespace

std::vector<std::string> NotesOnUnconverted(std::vector<std::string> names, unsigned end,
                                            bool case_matters) {
  // The groups keep this order, so the notes do not depend on the order of the listing.
  std::sort(names.begin(), names.end());
  std::vector<std::string> after_end, other_case, misnamed, too_high;
  for (const std::string& name : names) {
    const std::string lower = Lower(name);
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".bmp") != 0) continue;
    const std::string stem = lower.substr(0, lower.size() - 4);
    if (!AllDigits(stem)) {
      misnamed.push_back(name);
    } else if (stem.size() > 3 && stem[0] != '0') {
      // 1000.bmp lands here; 0002.bmp, with its leading zero, goes on to misnamed.
      too_high.push_back(name);
    } else if (stem.size() != 3) {
      misnamed.push_back(name);
    } else if (case_matters && lower != name) {
      other_case.push_back(name);
    } else if (std::stoul(stem) > end) {
      // Only three-digit stems get this far, so stoul cannot overflow. A number equal to `end`
      // gets no note.
      after_end.push_back(name);
    }
  }
  std::vector<std::string> lines;
  if (!after_end.empty()) {
    lines.push_back(Line(after_end, "the series ended at " + PictureName(end) +
                                        ", the first number that could not be opened"));
  }
  if (!other_case.empty()) {
    lines.push_back(Line(other_case,
                         "names are matched exactly: three digits and a "
                         "lower-case .bmp, such as 000.bmp"));
  }
  if (!misnamed.empty()) {
    lines.push_back(Line(misnamed, "names must be three digits and .bmp, such as 000.bmp"));
  }
  if (!too_high.empty()) {
    lines.push_back(Line(too_high, "the series ends at 999.bmp"));
  }
  return lines;
}

}  // namespace rgb565pack
