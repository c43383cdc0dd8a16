/* A firmware's use of rgb565pack_add_pictures, built by the package's test
 * (scripts/check-cmake-package.sh): it draws the picture logo by its name in
 * pictures.h through the display reader, and prints its pixels, a line a row
 * ("row", then each RGB565 value in hex), for the test to compare with
 * rgb565unpack's preview of that picture packed on its own.
 *
 * On the build machine it reads TABLE.BIN and BMPDATA.BIN from the folder
 * given as its argument, through a read callback. On QEMU's micro:bit
 * (CONSUMER_ON_DEVICE) it reads the pair that LINK_PAIR linked into flash, as
 * a memory source, and prints through semihosting. */
#include <stddef.h>
#include <stdint.h>

#include "pictures.h"
#include "rgb565pack_reader.h"

#ifdef CONSUMER_ON_DEVICE
#include "rgb565pack_pair.h"
#include "semihosting.h"
#else
#include <stdio.h>
#include <string.h>

static void print(const char *text) { fputs(text, stdout); }
static void print_number(uint32_t value) { printf("%lu", (unsigned long)value); }
#endif

#define WIDEST 64 /* the widest picture drawn */

static int sink(void *context, const rgb565pack_area *area, const uint8_t *pixels) {
  static const char hex[] = "0123456789abcdef";
  char line[3 + 5 * WIDEST + 2];
  uint32_t row, column;
  (void)context;
  for (row = 0; row < area->height; ++row) {
    char *at = line;
    *at++ = 'r';
    *at++ = 'o';
    *at++ = 'w';
    for (column = 0; column < area->width; ++column) {
      const uint8_t *pixel = pixels + 2u * (row * area->width + column);
      const uint32_t value = (uint32_t)pixel[0] | (uint32_t)pixel[1] << 8;
      int shift;
      *at++ = ' ';
      for (shift = 12; shift >= 0; shift -= 4) *at++ = hex[(value >> shift) & 15u];
    }
    *at++ = '\n';
    *at = '\0';
    print(line);
  }
  return 0;
}

static int draw(const rgb565pack_source *table, const rgb565pack_source *data) {
  static uint8_t buffer[2 * WIDEST * 4];
  rgb565pack_files files;
  rgb565pack_picture picture;
  if (rgb565pack_open(&files, table, data) != RGB565PACK_OK ||
      files.count != RGB565PACK_PICTURE_COUNT) {
    print("the pair does not agree with pictures.h\n");
    return 1;
  }
  if (rgb565pack_picture_at(&files, PICTURE_LOGO, &picture) != RGB565PACK_OK ||
      picture.xsize > WIDEST) {
    print("no picture PICTURE_LOGO of at most 64 pixels across\n");
    return 1;
  }
  print("logo: picture ");
  print_number(picture.number);
  print(" of ");
  print_number(files.count);
  print(", ");
  print_number(picture.xsize);
  print(" x ");
  print_number(picture.ysize);
  print("\n");
  if (rgb565pack_draw(&files, &picture, 0, 0, NULL, RGB565PACK_LOW_BYTE_FIRST, buffer, NULL,
                      sizeof buffer, sink, NULL, NULL) != RGB565PACK_OK) {
    print("the draw failed\n");
    return 1;
  }
  return 0;
}

#ifdef CONSUMER_ON_DEVICE

int main(void) {
  const rgb565pack_source table = {rgb565pack_table, NULL, NULL, RGB565PACK_TABLE_SIZE};
  const rgb565pack_source data = {rgb565pack_data, NULL, NULL, RGB565PACK_DATA_SIZE};
  if (((uintptr_t)rgb565pack_table & 3u) != 0 || ((uintptr_t)rgb565pack_data & 3u) != 0) {
    print("the linked pair is not at 4-byte boundaries\n");
    return 1;
  }
  return draw(&table, &data);
}

#else

static int read_file(void *context, uint32_t position, uint8_t *buffer, uint32_t length) {
  FILE *file = (FILE *)context;
  return fseek(file, (long)position, SEEK_SET) != 0 || fread(buffer, 1, length, file) != length;
}

/* `folder`/`name` opened as a source behind read_file; 0 when it cannot be. */
static int open_source(const char *folder, const char *name, rgb565pack_source *source) {
  char path[4096];
  long size;
  FILE *file;
  if (strlen(folder) + strlen(name) + 2 > sizeof path) return 0;
  sprintf(path, "%s/%s", folder, name);
  file = fopen(path, "rb");
  if (file == NULL || fseek(file, 0, SEEK_END) != 0 || (size = ftell(file)) < 0) {
    fprintf(stderr, "cannot read %s\n", path);
    return 0;
  }
  source->memory = NULL;
  source->read = read_file;
  source->context = file;
  source->size = (uint32_t)size;
  return 1;
}

int main(int argc, char **argv) {
  rgb565pack_source table, data;
  if (argc != 2) {
    fputs("usage: consumer FOLDER (of TABLE.BIN and BMPDATA.BIN)\n", stderr);
    return 2;
  }
  if (!open_source(argv[1], "TABLE.BIN", &table) || !open_source(argv[1], "BMPDATA.BIN", &data)) {
    return 1;
  }
  return draw(&table, &data);
}

#endif
