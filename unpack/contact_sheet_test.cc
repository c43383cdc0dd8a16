#include "unpack/contact_sheet.h"

#include <gtest/gtest.h>

#include <string>

namespace rgb565pack {
namespace {

// Words that reach the page from a file are escaped.
TEST(ContactSheetTest, EscapesTheWarningWords) {
  ContactSheetCard card;
  card.entry = {7, 2, 2, 0};
  card.has_source = true;
  card.source_differences = "<b>\"odd\" & 'odd'</b>";
  const std::string page = ContactSheetHtml({card}, 8);
  EXPECT_NE(page.find("&lt;b&gt;&quot;odd&quot; &amp; &#39;odd&#39;&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
}

// The page starts with its mark, the first line that tells rgb565unpack's own
// page from another index.html; the doctype stays first.
TEST(ContactSheetTest, StartsWithItsMark) {
  const std::string page = ContactSheetHtml({}, 0);
  const auto* start = reinterpret_cast<const uint8_t*>(page.data());
  EXPECT_EQ(page.rfind("<!DOCTYPE html><!-- ", 0), 0u);
  EXPECT_TRUE(IsContactSheetStart(start, page.size()));
  EXPECT_FALSE(IsContactSheetStart(start, sizeof kContactSheetMark - 2));  // cut short
  const std::string other = "<!DOCTYPE html>\n<html lang=\"en\">\n";
  EXPECT_FALSE(IsContactSheetStart(reinterpret_cast<const uint8_t*>(other.data()), other.size()));
}

}  // namespace
}  // namespace rgb565pack
