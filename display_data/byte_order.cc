/*
 * Turns a byte order into its text and back, for options and for the mark; both directions go
 * through ByteOrderName, so a spelling changed there changes everywhere.
 */
#include "display_data/byte_order.h"

#include "files/printable_name.h"

namespace rgb565pack {

const char* ByteOrderName(ByteOrder order) {
  return order == ByteOrder::kHighFirst ? "high-first" : "low-first";
}

bool ReadByteOrderName(const std::string& text, ByteOrder* order) {
  for (ByteOrder candidate : {ByteOrder::kLowFirst, ByteOrder::kHighFirst}) {
    // The match is exact: "High-first" is refused, and *order then keeps its old value.
    if (text == ByteOrderName(candidate)) {
      *order = candidate;
      return true;
    }
  }
  return false;
}

std::string ByteOrderMarkText() { return std::string(ByteOrderName(ByteOrder::kHighFirst)) + "\n"; }

Status ReadByteOrderMark(const std::string& text, const std::string& mark_path, ByteOrder* order) {
  // Also refuses "high-first" without its newline or with "\r\n".
  if (text != ByteOrderMarkText()) {
    return Status::Inconsistent(PrintableName(mark_path) +
                                " is not rgb565pack's byte order mark (it holds \"high-first\" "
                                "and a newline): the order of BMPDATA.BIN's bytes is unknown");
  }
  *order = ByteOrder::kHighFirst;
  return Status::Ok();
}

}  // namespace rgb565pack
