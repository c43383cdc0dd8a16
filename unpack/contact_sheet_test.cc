#include "unpack/contact_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rgb565pack {
namespace {

// Words that reach the page from a file are escaped.
TEST(ContactSheetTest, EscapesTheWarningWords) {
  ContactSheetCard card;
  card.entry = {7, 2, 2, 0};
  card.source = ContactSheetCard::Source::kAsPacked;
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

// A recorded source is shown as packed, marked as changed, or named as
// missing, never shown as what was packed; the summary counts what is true.
TEST(ContactSheetTest, SaysWhichSourcesAreAsPacked) {
  using Source = ContactSheetCard::Source;
  std::vector<ContactSheetCard> cards(4);
  const Source sources[] = {Source::kAsPacked, Source::kChanged, Source::kMissing, Source::kNone};
  for (unsigned i = 0; i < 4; ++i) {
    cards[i].entry = {static_cast<uint16_t>(i), 2, 2, 8 * i};
    cards[i].sources_recorded = true;
    cards[i].source = sources[i];
    cards[i].source_link = "../icons/s" + std::to_string(i) + ".png";
    cards[i].source_label = "icons/s" + std::to_string(i) + ".png";
  }
  const std::string page = ContactSheetHtml(cards, 32);
  EXPECT_NE(page.find("<figure><img src=\"../icons/s0.png\""), std::string::npos);
  EXPECT_NE(page.find("<figure class=\"changed\"><img src=\"../icons/s1.png\""), std::string::npos);
  EXPECT_NE(page.find("changed since packing: icons/s1.png now"), std::string::npos);
  EXPECT_EQ(page.find("src=\"../icons/s2.png\""), std::string::npos);
  EXPECT_NE(page.find("source missing: icons/s2.png"), std::string::npos);
  EXPECT_NE(page.find("no source recorded"), std::string::npos);
  EXPECT_NE(page.find("as the browser draws it: 1 of 4; 1 changed since packing; 1 missing; 1 "
                      "with no source recorded."),
            std::string::npos);

  // Every source as packed: the summary says so, of the series in BMP_FILE too.
  std::vector<ContactSheetCard> series(2);
  for (auto& card : series) card.source = Source::kAsPacked;
  EXPECT_NE(ContactSheetHtml(series, 0).find(", beside its source in BMP_FILE as the browser"),
            std::string::npos);
  series[1].source = Source::kNone;
  EXPECT_NE(ContactSheetHtml(series, 0).find(": 1 of 2; 1 with none in BMP_FILE."),
            std::string::npos);
}

}  // namespace
}  // namespace rgb565pack
