/* The display reader on a real Cortex-M0 core (QEMU's micro:bit, which faults
 * on an unaligned access): every picture of the example, linked into flash,
 * drawn through a memory source and through a callback source, in both byte
 * orders, into a small RAM strip of two buffers. Each draw's checksum (FNV-1a
 * over the pixel bytes in the order the sink gets them) must equal the one the
 * host computed from BMPDATA.BIN (expected_checksums.h). */
#include <stddef.h>
#include <stdint.h>

#include "expected_checksums.h"
#include "rgb565pack_reader.h"
#include "semihosting.h"

extern const uint8_t example_table[], example_table_end[], example_data[], example_data_end[];

typedef struct {
  uint32_t checksum;
  int32_t next_y; /* the row the next block must start at */
  int in_order;
} strip;

static int sink(void *context, const rgb565pack_area *area, const uint8_t *pixels) {
  strip *s = (strip *)context;
  uint32_t i, bytes = 2u * area->width * area->height;
  if (area->y != s->next_y) s->in_order = 0;
  s->next_y = area->y + area->height;
  for (i = 0; i < bytes; ++i) s->checksum = (s->checksum ^ pixels[i]) * 16777619u;
  return 0;
}

static int wait(void *context, const uint8_t *buffer) {
  (void)context;
  (void)buffer;
  return 0;
}

static int read_flash(void *context, uint32_t position, uint8_t *buffer, uint32_t length) {
  const uint8_t *file = (const uint8_t *)context;
  uint32_t i;
  for (i = 0; i < length; ++i) buffer[i] = file[position + i];
  return 0;
}

static uint8_t buffers[2][2 * 320 * 2]; /* two rows of the widest picture each */

int main(void) {
  const uint32_t table_size = (uint32_t)(example_table_end - example_table);
  const uint32_t data_size = (uint32_t)(example_data_end - example_data);
  const rgb565pack_source sources[2][2] = {
      {{example_table, NULL, NULL, table_size}, {example_data, NULL, NULL, data_size}},
      {{NULL, read_flash, (void *)example_table, table_size},
       {NULL, read_flash, (void *)example_data, data_size}}};
  uint32_t passed = 0, failed = 0, kind, index, order;
  for (kind = 0; kind < 2; ++kind) {
    rgb565pack_files files;
    if (rgb565pack_open(&files, &sources[kind][0], &sources[kind][1]) != RGB565PACK_OK ||
        files.count != EXPECTED_PICTURES) {
      print("cannot open the example\n");
      return 1;
    }
    for (index = 0; index < files.count; ++index) {
      rgb565pack_picture picture;
      for (order = 0; order < 2; ++order) {
        strip s = {2166136261u, 0, 1};
        const int ok =
            rgb565pack_picture_at(&files, index, &picture) == RGB565PACK_OK &&
            rgb565pack_draw(&files, &picture, 0, 0, NULL, (rgb565pack_byte_order)order, buffers[0],
                            buffers[1], sizeof buffers[0], sink, wait, &s) == RGB565PACK_OK &&
            s.in_order && s.next_y == picture.ysize &&
            s.checksum == expected_checksums[index][order];
        print(ok ? "ok   " : "FAIL ");
        print(kind == 0 ? "memory   picture " : "callback picture ");
        print_number(index);
        print(order == 0 ? " low byte first  checksum " : " high byte first checksum ");
        print_number(s.checksum);
        print("\n");
        if (ok) {
          ++passed;
        } else {
          ++failed;
        }
      }
    }
  }
  print_number(passed);
  print(" passed, ");
  print_number(failed);
  print(" failed\n");
  return failed == 0 ? 0 : 1;
}
