/*
 * Splits the name once at its last dot, then counts up from 2 until a candidate is not in the set.
 */
#include "web/kept_name.h"

namespace rgb565pack {

std::string KeptName(const std::string& name, const std::set<std::string>& taken) {
  const size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string::npos && dot > 0;
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  const std::string extension = has_extension ? name.substr(dot) : "";
  // `taken` is finite, so some number is free and the loop returns.
  for (unsigned number = 2;; ++number) {
    std::string candidate = stem + " (" + std::to_string(number) + ")" + extension;
    if (taken.count(candidate) == 0) return candidate;
  }
}

}  // namespace rgb565pack
