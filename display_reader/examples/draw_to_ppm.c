/* draw_to_ppm: the display reader used as firmware uses it, on a host.
 *
 * It opens TABLE.BIN and BMPDATA.BIN through a read callback (as from an SD
 * card), draws one picture at a position into a WIDTH x HEIGHT framebuffer of
 * uint16_t RGB565 pixels through a clip, with two buffers handed to a
 * "transfer" that completes later (as DMA does) and a wait, and writes the
 * framebuffer as a PPM picture that any viewer opens.
 *
 *   draw_to_ppm TABLE.BIN BMPDATA.BIN INDEX X Y CLIP_X CLIP_Y CLIP_W CLIP_H WIDTH HEIGHT OUT.ppm
 *
 * The framebuffer holds native uint16_t values, so the byte order asked of the
 * reader is the host's own: LOW_BYTE_FIRST on a little-endian processor,
 * HIGH_BYTE_FIRST on a big-endian one. (A panel that takes the bytes in the
 * order they are sent, as most SPI panels do, wants HIGH_BYTE_FIRST whatever
 * the processor.) It prints the blocks it drew, the last one marked, and exits
 * 0, or 1 with a message. Plain C99 with stdio: positions past 2 GiB need a
 * host whose long is 64 bits. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "rgb565pack_reader.h"

/* [snippet] The pieces a firmware author writes, as the README shows them. */

/* A source behind a callback: reads `length` bytes at `position`; 0 when all
 * of them were read. */
static int read_file(void *context, uint32_t position, uint8_t *buffer, uint32_t length) {
  FILE *file = (FILE *)context;
  return fseek(file, (long)position, SEEK_SET) != 0 || fread(buffer, 1, length, file) != length;
}

/* The panel: a framebuffer, and the transfer in flight. */
typedef struct screen {
  uint16_t *pixels;         /* width * height, row after row */
  uint32_t width, height;
  const uint8_t *in_flight; /* the buffer of the transfer not yet complete */
  int64_t bottom;           /* the clipped picture's bottom edge, to know the last block */
  unsigned blocks;
} screen;

/* Starts a "transfer" of one block of whole rows to the panel at `area`. Here
 * the copy is made at once; on a device, this starts DMA and returns. */
static int sink(void *context, const rgb565pack_area *area, const uint8_t *pixels) {
  screen *panel = (screen *)context;
  const int last = (int64_t)area->y + area->height == panel->bottom; /* the frame's last block */
  uint32_t row, column;
  for (row = 0; row < area->height; ++row) {
    for (column = 0; column < area->width; ++column) {
      const uint8_t *pixel = pixels + 2u * (row * area->width + column);
      uint16_t value;
      /* Bytes as the reader laid them out, in the host's order: one load. */
      ((uint8_t *)&value)[0] = pixel[0];
      ((uint8_t *)&value)[1] = pixel[1];
      panel->pixels[(uint32_t)(area->y + (int32_t)row) * panel->width +
                    (uint32_t)(area->x + (int32_t)column)] = value;
    }
  }
  printf("block %u: x %ld, y %ld, %u x %u%s\n", ++panel->blocks, (long)area->x, (long)area->y,
         (unsigned)area->width, (unsigned)area->height, last ? ", last" : "");
  panel->in_flight = pixels;
  return 0;
}

/* Returns when the transfer of `buffer` is complete. */
static int wait(void *context, const uint8_t *buffer) {
  screen *panel = (screen *)context;
  if (panel->in_flight == buffer) panel->in_flight = NULL;
  return 0;
}

/* [snippet end] */

static rgb565pack_byte_order host_order(void) {
  const uint16_t probe = 1;
  return *(const uint8_t *)&probe == 1 ? RGB565PACK_LOW_BYTE_FIRST : RGB565PACK_HIGH_BYTE_FIRST;
}

static int fail(const char *what) {
  fprintf(stderr, "draw_to_ppm: %s\n", what);
  return 1;
}

static uint32_t file_size(FILE *file) {
  long size;
  if (fseek(file, 0, SEEK_END) != 0 || (size = ftell(file)) < 0) return 0;
  return (uint32_t)size;
}

/* Writes the framebuffer as a binary PPM, each component widened back to 8
 * bits by repeating its top bits (as rgb565unpack's previews are). */
static int write_ppm(const screen *panel, const char *path) {
  FILE *out = fopen(path, "wb");
  uint32_t i;
  if (out == NULL) return 0;
  fprintf(out, "P6\n%lu %lu\n255\n", (unsigned long)panel->width, (unsigned long)panel->height);
  for (i = 0; i < panel->width * panel->height; ++i) {
    const unsigned value = panel->pixels[i];
    const unsigned red = value >> 11, green = (value >> 5) & 0x3F, blue = value & 0x1F;
    fputc((int)(red << 3 | red >> 2), out);
    fputc((int)(green << 2 | green >> 4), out);
    fputc((int)(blue << 3 | blue >> 2), out);
  }
  return fclose(out) == 0;
}

int main(int argc, char **argv) {
  static uint8_t buffer[4096], second_buffer[4096];
  FILE *table_file, *data_file;
  screen panel = {0};
  int32_t x, y;
  uint32_t index;
  rgb565pack_area clip;
  if (argc != 13) {
    return fail("usage: draw_to_ppm TABLE.BIN BMPDATA.BIN INDEX X Y CLIP_X CLIP_Y CLIP_W CLIP_H "
                "WIDTH HEIGHT OUT.ppm");
  }
  table_file = fopen(argv[1], "rb");
  data_file = fopen(argv[2], "rb");
  if (table_file == NULL || data_file == NULL) return fail("cannot open the pair");
  index = (uint32_t)atol(argv[3]);
  x = (int32_t)atol(argv[4]);
  y = (int32_t)atol(argv[5]);
  clip.x = (int32_t)atol(argv[6]);
  clip.y = (int32_t)atol(argv[7]);
  clip.width = (uint16_t)atol(argv[8]);
  clip.height = (uint16_t)atol(argv[9]);
  panel.width = (uint32_t)atol(argv[10]);
  panel.height = (uint32_t)atol(argv[11]);
  /* The clip must lie on the panel: the sink writes where the reader says. */
  if (clip.x < 0 || clip.y < 0 || (uint32_t)clip.x + clip.width > panel.width ||
      (uint32_t)clip.y + clip.height > panel.height) {
    return fail("the clip must lie inside the panel");
  }
  panel.pixels = (uint16_t *)calloc((size_t)panel.width * panel.height + 1, sizeof(uint16_t));
  if (panel.pixels == NULL) return fail("no memory for the framebuffer");

  {
    /* [snippet] Open the pair once, then draw picture `index` at (x, y). */
    rgb565pack_source table_source = {NULL, read_file, NULL, 0};
    rgb565pack_source data_source = {NULL, read_file, NULL, 0};
    rgb565pack_files files;
    rgb565pack_picture picture;
    rgb565pack_status status;
    table_source.context = table_file;
    table_source.size = file_size(table_file);
    data_source.context = data_file;
    data_source.size = file_size(data_file);
    if (rgb565pack_open(&files, &table_source, &data_source) != RGB565PACK_OK ||
        rgb565pack_picture_at(&files, index, &picture) != RGB565PACK_OK) {
      return fail("no such picture in a pair that agrees");
    }
    /* The last block of the draw ends at the clipped picture's bottom edge. */
    panel.bottom = (int64_t)y + picture.ysize;
    if (panel.bottom > (int64_t)clip.y + clip.height) panel.bottom = (int64_t)clip.y + clip.height;
    status = rgb565pack_draw(&files, &picture, x, y, &clip, host_order(), buffer, second_buffer,
                             sizeof buffer, sink, wait, &panel);
    /* [snippet end] */
    if (status != RGB565PACK_OK) return fail("the draw failed");
  }
  if (panel.in_flight != NULL) return fail("a transfer was still in flight after the draw");
  if (!write_ppm(&panel, argv[12])) return fail("cannot write the picture");
  free(panel.pixels);
  fclose(table_file);
  fclose(data_file);
  return 0;
}
