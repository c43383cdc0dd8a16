// rgb565pack_tft_espi_test: the TFT_eSPI adapter against a model of TFT_eSPI's
// DMA on one SPI bus, on the host, through the stand-in header
// (stand_ins/tft_espi, built with -DESP32).
//
// The model keeps what the adapter relies on: startWrite/endWrite nest, and
// chip select is low while they are open; pushImageDMA waits for the transfer
// before it, then starts one that runs until dmaWait; it paints the block as
// the panel takes it, high byte first, and checks that a buffer in flight is
// not written. The pair's BMPDATA.BIN is read from memory or through a
// callback, which stands for an SD card on the same bus: it counts the reads
// made while the panel held the bus (chip select low, or a transfer running).
//
// Cases: the byte-order table (stored low or high byte first, copied or in
// place, from memory or through the callback), and the shared bus: with
// shared_bus no read happens while the panel holds the bus; without it, reads
// do (the fault the option is for). Exits 0 when every case holds.
#include "rgb565pack_tft_espi.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kPanelWidth = 80, kPanelHeight = 60, kPictureWidth = 41, kPictureHeight = 27;

struct Model {
  int transactions = 0;                // startWrite minus endWrite
  const uint8_t *in_flight = nullptr;  // the transfer running
  std::vector<uint8_t> in_flight_copy;
  std::vector<uint16_t> framebuffer = std::vector<uint16_t>(kPanelWidth * kPanelHeight, 0xFFFF);
  const uint8_t *data_begin = nullptr, *data_end = nullptr;
  unsigned from_data = 0, from_buffers = 0, overwritten = 0, unbalanced = 0;
  unsigned reads = 0, reads_while_bus_held = 0;
} model;

void Finish() {
  if (model.in_flight != nullptr &&
      std::memcmp(model.in_flight, model.in_flight_copy.data(), model.in_flight_copy.size()) != 0) {
    ++model.overwritten;
  }
  model.in_flight = nullptr;
}

}  // namespace

// The stand-in's members, as the model.
int16_t TFT_eSPI::width(void) { return kPanelWidth; }
int16_t TFT_eSPI::height(void) { return kPanelHeight; }
void TFT_eSPI::startWrite(void) { ++model.transactions; }
void TFT_eSPI::endWrite(void) {
  if (--model.transactions < 0) ++model.unbalanced;
}
bool TFT_eSPI::initDMA(bool) {
  DMA_Enabled = true;
  return true;
}
void TFT_eSPI::pushImageDMA(int32_t, int32_t, int32_t, int32_t, uint16_t *, uint16_t *) {}
void TFT_eSPI::pushImageDMA(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t const *data) {
  Finish();  // it waits for the transfer before it
  const uint8_t *bytes = reinterpret_cast<const uint8_t *>(data);
  if (model.transactions <= 0) ++model.unbalanced;  // chip select would be high
  if (bytes >= model.data_begin && bytes < model.data_end) {
    ++model.from_data;
  } else {
    ++model.from_buffers;
  }
  for (int row = 0; row < h; ++row) {
    for (int column = 0; column < w; ++column) {
      const uint8_t *pixel = bytes + 2 * (row * w + column);
      model.framebuffer[(y + row) * kPanelWidth + x + column] =
          static_cast<uint16_t>(pixel[0] << 8 | pixel[1]);
    }
  }
  model.in_flight = bytes;
  model.in_flight_copy.assign(bytes, bytes + 2 * w * h);
}
void TFT_eSPI::dmaWait(void) { Finish(); }

namespace {

uint8_t table_bin[16];
uint8_t low_first[2 * kPictureWidth * kPictureHeight], high_first[sizeof low_first];

void MakePair() {
  table_bin[2] = kPictureWidth;
  table_bin[4] = kPictureHeight;
  for (int i = 0; i < kPictureWidth * kPictureHeight; ++i) {
    const unsigned value = (unsigned)(i * 2654435761u >> 16);
    low_first[2 * i] = high_first[2 * i + 1] = static_cast<uint8_t>(value);
    low_first[2 * i + 1] = high_first[2 * i] = static_cast<uint8_t>(value >> 8);
  }
}

// The card: counts the reads made while the panel holds the bus.
int ReadCard(void *context, uint32_t position, uint8_t *buffer, uint32_t length) {
  ++model.reads;
  if (model.transactions > 0 || model.in_flight != nullptr) ++model.reads_while_bus_held;
  std::memcpy(buffer, static_cast<const uint8_t *>(context) + position, length);
  return 0;
}

struct Case {
  const char *name;
  rgb565pack_byte_order stored_order;
  bool callback, in_place, shared_bus;
  rgb565pack_status status;
};

const Case kCases[] = {
    {"stored low first, copied, memory", RGB565PACK_LOW_BYTE_FIRST, false, false, false,
     RGB565PACK_OK},
    {"stored high first, copied unswapped, memory", RGB565PACK_HIGH_BYTE_FIRST, false, false, false,
     RGB565PACK_OK},
    {"stored high first, in place, memory", RGB565PACK_HIGH_BYTE_FIRST, false, true, false,
     RGB565PACK_OK},
    {"stored high first, in place, memory, shared bus", RGB565PACK_HIGH_BYTE_FIRST, false, true,
     true, RGB565PACK_OK},
    {"stored low first, no buffer: refused", RGB565PACK_LOW_BYTE_FIRST, false, true, false,
     RGB565PACK_BAD_ARGUMENT},
    {"stored low first, card on its own bus", RGB565PACK_LOW_BYTE_FIRST, true, false, false,
     RGB565PACK_OK},
    {"stored low first, card on the panel's bus", RGB565PACK_LOW_BYTE_FIRST, true, false, true,
     RGB565PACK_OK},
    {"stored high first, card on the panel's bus", RGB565PACK_HIGH_BYTE_FIRST, true, false, true,
     RGB565PACK_OK},
    {"stored high first, card, no buffer: refused", RGB565PACK_HIGH_BYTE_FIRST, true, true, false,
     RGB565PACK_BAD_ARGUMENT},
};

bool Check(const Case &c, bool holds, const char *what) {
  if (!holds) std::printf("FAILED %s: %s\n", c.name, what);
  return holds;
}

bool Run(const Case &c) {
  static uint16_t buffers[2][3 * kPictureWidth];
  model = Model();
  const uint8_t *stored = c.stored_order == RGB565PACK_HIGH_BYTE_FIRST ? high_first : low_first;
  model.data_begin = stored;
  model.data_end = stored + sizeof low_first;
  const rgb565pack_source table = {table_bin, NULL, NULL, sizeof table_bin};
  const rgb565pack_source data = {c.callback ? NULL : stored, c.callback ? ReadCard : NULL,
                                  const_cast<uint8_t *>(stored), sizeof low_first};
  rgb565pack_files files;
  rgb565pack_picture picture;
  if (rgb565pack_open(&files, &table, &data) != RGB565PACK_OK ||
      rgb565pack_picture_at(&files, 0, &picture) != RGB565PACK_OK) {
    return Check(c, false, "the pair");
  }
  TFT_eSPI tft;
  tft.initDMA();
  const rgb565pack_tft_espi_options options = {c.stored_order, c.shared_bus};
  const int x = 50, y = -5;  // off the right and top edges: clipped
  uint8_t *first = c.in_place ? NULL : reinterpret_cast<uint8_t *>(buffers[0]);
  uint8_t *second = c.in_place ? NULL : reinterpret_cast<uint8_t *>(buffers[1]);
  const rgb565pack_status status = rgb565pack_tft_espi_draw(tft, files, picture, x, y, options,
                                                            first, second, sizeof buffers[0]);
  bool ok = Check(c, status == c.status, "the draw's status");
  ok &= Check(c, model.transactions == 0 && model.unbalanced == 0,
              "startWrite and endWrite unbalanced, or a transfer with chip select high");
  if (c.status != RGB565PACK_OK) return ok;
  ok &= Check(c, model.in_flight == nullptr, "a transfer still running after the draw");
  ok &= Check(c, model.overwritten == 0, "a buffer written while in flight");
  bool painted = true;
  for (int py = 0; py < kPanelHeight; ++py) {
    for (int px = 0; px < kPanelWidth; ++px) {
      const int column = px - x, row = py - y;
      uint16_t want = 0xFFFF;
      if (column >= 0 && row >= 0 && column < kPictureWidth && row < kPictureHeight) {
        const uint8_t *pixel = low_first + 2 * (row * kPictureWidth + column);
        want = static_cast<uint16_t>(pixel[1] << 8 | pixel[0]);
      }
      painted &= model.framebuffer[py * kPanelWidth + px] == want;
    }
  }
  ok &= Check(c, painted, "the panel does not show the picture");
  ok &= Check(c,
              c.in_place ? model.from_buffers == 0 && model.from_data > 0
                         : model.from_data == 0 && model.from_buffers > 0,
              c.in_place ? "a block in place was copied" : "a block was sent from the data");
  if (c.callback) {
    ok &= Check(c, model.reads > 1, "the draw read the card once at most");
    ok &= Check(c, c.shared_bus ? model.reads_while_bus_held == 0 : model.reads_while_bus_held > 0,
                c.shared_bus ? "the card was read while the panel held the bus"
                             : "the model did not see reads inside the draw's transaction");
  }
  return ok;
}

}  // namespace

int main() {
  MakePair();
  int failed = 0;
  for (const Case &c : kCases) failed += !Run(c);
  const int count = static_cast<int>(sizeof kCases / sizeof kCases[0]);
  std::printf("%d passed, %d failed\n", count - failed, failed);
  return failed != 0;
}
