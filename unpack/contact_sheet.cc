/*
 * Builds the whole page as one string in memory and leaves writing it to the caller.
 * ContactSheetHtml() goes over the cards twice: first to count their source states for the
 * summary, then to append each section from Card(), in the order given. Card() draws its pictures
 * through Figure(), which inserts its arguments as they come, so names and labels have to pass
 * through Escape() in Card() first. The mark must stay the first thing appended, since
 * IsContactSheetStart() looks for it at the very start.
 */
#include "unpack/contact_sheet.h"

#include <cstdio>
#include <cstring>

#include "bitmap_input/bmp_layout.h"
#include "program/working_folder.h"

namespace rgb565pack {
namespace {

// Light, readable and printable: a grid of cards as wide as the window allows,
// each card wide enough for two pictures of 320 px (the box) side by side, and
// each picture drawn with its pixels kept square and sharp at any zoom.
constexpr char kStyle[] =
    R"(    body { font-family: sans-serif; color: #222; background: #fff; margin: 16px; }
    h1 { font-size: 1.4em; margin: 0 0 0.3em; }
    .summary { margin: 0 0 1.5em; }
    .cards { display: grid; grid-template-columns: repeat(auto-fill, minmax(666px, 1fr));
             gap: 16px; align-items: start; }
    .card { border: 1px solid #bbb; border-radius: 4px; padding: 8px; break-inside: avoid;
            min-width: 0; overflow: hidden; }
    .card h2 { font-size: 1.1em; margin: 0 0 0.2em; }
    .facts { margin: 0 0 0.6em; color: #555; font-size: 0.9em; }
    .pair { display: flex; gap: 8px; align-items: flex-start; }
    figure { margin: 0; }
    figcaption { font-size: 0.85em; color: #555; margin-top: 0.2em; }
    img { image-rendering: pixelated; display: block; outline: 1px solid #ddd; }
    .warning { margin: 0.6em 0 0; color: #8a1c00; font-size: 0.9em; }
    .none { color: #777; font-size: 0.85em; }
    .changed img { outline: 3px solid #c60; }
    .changed figcaption, .missing { color: #8a1c00; font-weight: bold; }
    @media print { body { margin: 0; } .card { border-color: #888; } })";

// Both quote marks are replaced too, so the result fits in a quoted attribute as well as in text.
// One pass over the input keeps a new entity's own "&" from being escaped again: "a<b" gives
// "a&lt;b", not "a&amp;lt;b". Other bytes, those of UTF-8 sequences included, pass unchanged.
std::string Escape(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The caption goes in twice, as the quoted alt text and as the visible line, so it must arrive
// escaped, and `source` must be fit for a quoted attribute. The width and height are those drawn
// on the page, not the picture's own.
std::string Figure(const std::string& source, const std::string& caption, uint64_t width,
                   uint64_t height) {
  return "        <figure><img src=\"" + source + "\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" alt=\"" + caption + "\"><figcaption>" +
         caption + "</figcaption></figure>\n";
}

std::string Card(const ContactSheetCard& card) {
  const TableEntry& e = card.entry;
  const std::string file_name = PictureName(e.number);  // "NNN.bmp"
  // The three digits serve as the heading and as the section's anchor: picture 7 has "007.bmp" and
  // the id "picture-007".
  const std::string number = file_name.substr(0, 3);
  const ShownSize shown = ShownSizeOf(e.xsize, e.ysize);
  // Only one of the two scales is told: a shrink of 4 reads "shown at 1:4", while a shrink of 1
  // with a zoom of 2 reads "zoom 2:1".
  const std::string scale = shown.shrink > 1 ? "shown at 1:" + std::to_string(shown.shrink)
                                             : "zoom " + std::to_string(shown.zoom) + ":1";
  std::string html = "    <section class=\"card\" id=\"picture-" + number + "\">\n";
  html += "      <h2>" + number + (card.name.empty() ? "" : " " + Escape(card.name)) + "</h2>\n";
  html += "      <p class=\"facts\">" + std::to_string(e.xsize) + " &times; " +
          std::to_string(e.ysize) + " pixels, offset " + std::to_string(e.offset) + ", " +
          std::to_string(PixelDataBytes(e)) + " bytes, " + scale + "</p>\n";
  html += "      <div class=\"pair\">\n";
  // Only the preview's half gives way to a note, as there is no file to link to; the source's half
  // is still drawn below.
  if (card.preview_too_large) {
    html += "        <p class=\"none\">no preview: a BMP of this size would pass 4 GiB</p>\n";
  } else {
    html += Figure(file_name, "panel (RGB565)", shown.width, shown.height);
  }
  // Escaped once here for every case below. Escaping it again would show the entities themselves
  // on the page.
  const std::string label = Escape(card.source_label);
  using Source = ContactSheetCard::Source;
  switch (card.source) {
    case Source::kAsPacked:
      html += Figure(card.source_link, "source: " + label, shown.width, shown.height);
      break;
    case Source::kChanged:
      // Written out rather than passed to Figure(), because it needs the "changed" class that the
      // style sheet outlines, and an alt text that differs from the caption. The size is still
      // that of the packed picture, so a source with new proportions appears stretched.
      html += "        <figure class=\"changed\"><img src=\"" + card.source_link + "\" width=\"" +
              std::to_string(shown.width) + "\" height=\"" + std::to_string(shown.height) +
              "\" alt=\"" + label + " now\"><figcaption>changed since packing: " + label +
              " now, not what was packed</figcaption></figure>\n";
      break;
    case Source::kMissing:
      html += "        <p class=\"missing\">source missing: " + label +
              " was moved or removed since packing</p>\n";
      break;
    case Source::kNone:
      html +=
          card.sources_recorded
              ? std::string("        <p class=\"none\">no source recorded</p>\n")
              : std::string("        <p class=\"none\">no source in ") + kPictureFolder + "</p>\n";
      break;
  }
  html += "      </div>\n";
  if (!card.source_differences.empty()) {
    html += "      <p class=\"warning\">The source has " + Escape(card.source_differences) + "; " +
            Escape(kLayoutAdvice) + ".</p>\n";
  }
  html += "    </section>\n";
  return html;
}

}  // namespace

bool IsContactSheetStart(const uint8_t* start, size_t length) {
  // sizeof counts the closing NUL, which the page does not hold. The length is compared first, so
  // that memcmp() does not read past the end of a shorter or empty file.
  const size_t mark_length = sizeof kContactSheetMark - 1;
  return length >= mark_length && std::memcmp(start, kContactSheetMark, mark_length) == 0;
}

std::string ContactSheetHtml(const std::vector<ContactSheetCard>& cards, uint64_t pixel_bytes) {
  std::string html = kContactSheetMark;
  html +=
      "<html lang=\"en\">\n<head>\n  <meta charset=\"utf-8\">\n"
      "  <title>rgb565unpack: contact sheet</title>\n  <style>\n";
  html += kStyle;
  html += "\n  </style>\n</head>\n<body>\n  <h1>Contact sheet</h1>\n";
  // Indexed by the Source value, which runs from 0 to 3; another enumerator needs another element
  // here and a case in Card().
  size_t counts[4] = {};
  bool recorded = false;
  for (const ContactSheetCard& card : cards) {
    ++counts[static_cast<size_t>(card.source)];
    // A single card with recorded sources sets the wording of the whole summary. With no cards it
    // stays false.
    recorded = recorded || card.sources_recorded;
  }
  using Source = ContactSheetCard::Source;
  const size_t as_packed = counts[static_cast<size_t>(Source::kAsPacked)];
  const size_t changed = counts[static_cast<size_t>(Source::kChanged)];
  const size_t missing = counts[static_cast<size_t>(Source::kMissing)];
  const size_t none = counts[static_cast<size_t>(Source::kNone)];
  const std::string where =
      recorded ? "the file it was packed from" : std::string("its source in ") + kPictureFolder;
  std::string summary = std::to_string(cards.size()) + " pictures, " + std::to_string(pixel_bytes) +
                        " bytes of pixel data: TABLE.BIN and BMPDATA.BIN agree. Each picture as "
                        "the panel will show it (RGB565)";
  // The test for an empty list is needed because 0 of 0 would pass as all. Four cards, one in each
  // state and with recorded sources, take the other branch: "1 of 4; 1 changed since packing; 1
  // missing; 1 with no source recorded." Counts of zero are left out.
  if (as_packed == cards.size() && !cards.empty()) {
    summary += ", beside " + where + " as the browser draws it.";
  } else {
    summary += ". Beside " + where + ", as the browser draws it: " + std::to_string(as_packed) +
               " of " + std::to_string(cards.size());
    if (changed != 0) summary += "; " + std::to_string(changed) + " changed since packing";
    if (missing != 0) summary += "; " + std::to_string(missing) + " missing";
    if (none != 0) {
      summary +=
          "; " + std::to_string(none) +
          (recorded ? " with no source recorded" : std::string(" with none in ") + kPictureFolder);
    }
    summary += ".";
  }
  // The summary is made of fixed words and numbers, so it goes in unescaped; a picture's name or
  // path added to it would need Escape().
  html += "  <p class=\"summary\">" + summary + "</p>\n";
  html += "  <main class=\"cards\">\n";
  for (const ContactSheetCard& card : cards) html += Card(card);
  html += "  </main>\n</body>\n</html>\n";
  return html;
}

}  // namespace rgb565pack
