/* The pair as C source (c_source.h), read back by the display reader: built
 * with the C file and pictures.h that rgb565pack wrote, it checks that the
 * arrays hold exactly TABLE.BIN and BMPDATA.BIN, that they are aligned, that
 * pictures.h says the order they were packed in, and that every picture,
 * read and drawn through memory sources, gives BMPDATA.BIN's bytes.
 *   c_source_test BMP_DATA_DIR HIGH_BYTE_FIRST(0|1) */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pictures.h"
#include "rgb565pack_reader.h"

/* Returns a buffer that the caller frees. A failure ends the program with status 2, which keeps
   trouble with the setup apart from a failed check, status 1. */
static uint8_t* read_whole(const char* folder, const char* name, uint32_t* size) {
  char path[4096];
  FILE* file;
  long length;
  uint8_t* bytes;
  snprintf(path, sizeof path, "%s/%s", folder, name);
  file = fopen(path, "rb");
  if (file == NULL || fseek(file, 0, SEEK_END) != 0 || (length = ftell(file)) < 0) exit(2);
  rewind(file);
  /* The extra byte keeps an empty file from asking for malloc(0), which may return NULL and would
     pass for a lack of memory. */
  bytes = malloc((size_t)length + 1);
  if (bytes == NULL || fread(bytes, 1, (size_t)length, file) != (size_t)length) exit(2);
  fclose(file);
  *size = (uint32_t)length;
  return bytes;
}

/* The picture as sink puts it together from the blocks it is given; width is the length of a full
   row in pixels. */
struct drawn {
  uint8_t* pixels;
  uint32_t width;
};

static int sink(void* context, const rgb565pack_area* area, const uint8_t* pixels) {
  struct drawn* drawn = context;
  uint32_t row;
  for (row = 0; row < area->height; ++row) {
    /* The block's rows lie end to end, while their places in the picture are a full row apart. In
       a picture 10 wide, row 1 of a block at x 3, y 2 goes to byte 2 * (10 * 3 + 3) = 66. */
    memcpy(drawn->pixels +
               2u * (drawn->width * (uint32_t)(area->y + (int32_t)row) + (uint32_t)area->x),
           pixels + 2u * area->width * row, 2u * area->width);
  }
  return 0;
}

/* Returns 1 so that main can report and leave in one statement. Checks that concern no single
   picture pass index 0. */
static int fail(const char* what, uint32_t index) {
  printf("FAILED: %s (picture %u)\n", what, (unsigned)index);
  return 1;
}

int main(int argc, char** argv) {
  uint32_t table_size, data_size, i;
  uint8_t *table, *data;
  rgb565pack_source table_source = {rgb565pack_table_bin, NULL, NULL, 0};
  rgb565pack_source data_source = {rgb565pack_bmpdata_bin, NULL, NULL, 0};
  rgb565pack_files files;
  if (argc != 3) return 2;
  table = read_whole(argv[1], "TABLE.BIN", &table_size);
  data = read_whole(argv[1], "BMPDATA.BIN", &data_size);
  if (RGB565PACK_PIXELS_HIGH_BYTE_FIRST != atoi(argv[2])) return fail("pictures.h's byte order", 0);
  /* The sizes are compared first, so that memcmp runs only when the arrays' stated lengths equal
     the files'. For an empty BMPDATA.BIN it compares no bytes, and the array's filler byte is not
     looked at. */
  if (rgb565pack_table_bin_size != table_size || rgb565pack_bmpdata_bin_size != data_size ||
      memcmp(rgb565pack_table_bin, table, table_size) != 0 ||
      memcmp(rgb565pack_bmpdata_bin, data, data_size) != 0) {
    return fail("the arrays are not the pair", 0);
  }
  if ((uintptr_t)rgb565pack_table_bin % 4 != 0 || (uintptr_t)rgb565pack_bmpdata_bin % 4 != 0) {
    return fail("the arrays are not aligned to 4 bytes", 0);
  }
  /* The sources were set up with size 0 and need their real lengths before the reader opens them. */
  table_source.size = rgb565pack_table_bin_size;
  data_source.size = rgb565pack_bmpdata_bin_size;
  if (rgb565pack_open(&files, &table_source, &data_source) != RGB565PACK_OK) {
    return fail("the reader refuses the arrays", 0);
  }
  for (i = 0; i < files.count; ++i) {
    rgb565pack_picture picture;
    rgb565pack_area whole = {0, 0, 0, 0};
    struct drawn drawn;
    uint8_t *read, *buffer;
    size_t bytes;
    if (rgb565pack_picture_at(&files, i, &picture) != RGB565PACK_OK) return fail("picture_at", i);
    /* Two bytes a pixel: 100 by 50 pixels take 10000 bytes, starting at picture.offset in
       BMPDATA.BIN. */
    bytes = 2u * (size_t)picture.xsize * picture.ysize;
    whole.width = picture.xsize;
    whole.height = picture.ysize;
    read = malloc(bytes + 1);
    drawn.pixels = malloc(bytes + 1);
    drawn.width = picture.xsize;
    /* For a width of 100 this is 402 bytes, two rows of 200 and 2 left over, so the size is not a
       whole number of rows. */
    buffer = malloc(4u * picture.xsize + 2u); /* two rows a block, and a bit */
    if (read == NULL || drawn.pixels == NULL || buffer == NULL) return 2;
    /* As stored: the low-first call copies the bytes as they lie. */
    if (rgb565pack_read_rect(&files, &picture, &whole, RGB565PACK_LOW_BYTE_FIRST, read) !=
            RGB565PACK_OK ||
        memcmp(read, data + picture.offset, bytes) != 0) {
      return fail("read_rect", i);
    }
    /* Draws the picture at 0, 0, so that the areas given to sink are also places in drawn.pixels.
       The result is compared with the file's bytes, not the array's. */
    if (rgb565pack_draw(&files, &picture, 0, 0, NULL, RGB565PACK_LOW_BYTE_FIRST, buffer, NULL,
                        4u * picture.xsize + 2u, sink, NULL, &drawn) != RGB565PACK_OK ||
        memcmp(drawn.pixels, data + picture.offset, bytes) != 0) {
      return fail("draw", i);
    }
    /* Compares addresses, not contents: for a memory source the reader must point into the array
       itself, since a copy would defeat sending pixels from where they lie. */
    if (rgb565pack_pixels(&files, &picture) != rgb565pack_bmpdata_bin + picture.offset) {
      return fail("pixels", i);
    }
    free(read);
    free(drawn.pixels);
    free(buffer);
  }
  printf("%u pictures, %u bytes, pixels %s byte first: the C arrays are the pair\n",
         (unsigned)files.count, (unsigned)data_size,
         RGB565PACK_PIXELS_HIGH_BYTE_FIRST ? "high" : "low");
  free(table);
  free(data);
  return 0;
}
