// The order of the two bytes of each stored RGB565 pixel in BMPDATA.BIN, and
// the mark that records it beside the pair.
//
// Low byte first is the pair's fixed form: every tool and reader takes it, and
// a pair without a mark is low byte first. High byte first is what SPI panels
// take, so that firmware can send a picture from flash as it stands. Such a
// pair has a mark beside it, byte_order.txt (file_names.h), holding exactly
// "high-first\n", for rgb565unpack and any tool that reads the pair back; and
// pictures.h says it to the firmware (RGB565PACK_PIXELS_HIGH_BYTE_FIRST).
// TABLE.BIN and names.txt are the same in both orders.
#ifndef RGB565PACK_DISPLAY_DATA_BYTE_ORDER_H_
#define RGB565PACK_DISPLAY_DATA_BYTE_ORDER_H_

#include <string>

#include "files/status.h"

namespace rgb565pack {

enum class ByteOrder { kLowFirst, kHighFirst };

// "low-first" or "high-first", as the options spell it.
const char* ByteOrderName(ByteOrder order);
// Reads an option's value; false when it is neither name.
bool ReadByteOrderName(const std::string& text, ByteOrder* order);

// The mark's whole text for a high-first pair. A low-first pair has no mark.
std::string ByteOrderMarkText();
// The order that a mark's `text` records: Inconsistent, naming `mark_path`,
// unless it is exactly a mark's text.
Status ReadByteOrderMark(const std::string& text, const std::string& mark_path, ByteOrder* order);

}  // namespace rgb565pack

#endif  // RGB565PACK_DISPLAY_DATA_BYTE_ORDER_H_
