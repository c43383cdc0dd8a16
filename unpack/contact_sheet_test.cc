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

}  // namespace
}  // namespace rgb565pack
