#include "unpack/contact_sheet.h"

#include <gtest/gtest.h>

namespace rgb565pack {
namespace {

TEST(ContactSheetTest, ZoomKeepsPicturesWithin320PixelsAndAtLeastOneToOne) {
  const struct {
    uint16_t xsize;
    unsigned zoom;
  } cases[] = {{0, 1},   {1, 320}, {3, 106}, {16, 20}, {100, 3},
               {160, 2}, {161, 1}, {320, 1}, {480, 1}, {65535, 1}};
  for (const auto& c : cases) EXPECT_EQ(ContactSheetZoom(c.xsize), c.zoom) << c.xsize;
}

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
