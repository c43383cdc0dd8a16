/* rgb565pack_lvgl_host_check: the LVGL 9 adapter run for real, on a host, with
 * LVGL built from a release (a hand check: Debian has no LVGL; see
 * CONTRIBUTING.md).
 *
 *   rgb565pack_lvgl_host_check TABLE.BIN BMPDATA.BIN BMP_PREVIEW
 *
 * Draws every picture of the pair on a 400 x 300 RGB565 display through the
 * zero-copy descriptor (rgb565pack_lvgl_image, the pair in memory) and through
 * the decoder (rgb565pack_lvgl_source, the pair behind a read callback), each
 * unclipped and clipped (partly off the left and bottom edges), in LVGL's full
 * and partial render modes; and the same pair with BMPDATA.BIN high byte
 * first (made here): the descriptor in place (LVGL 9.3 on, RGB565_SWAPPED;
 * before, it must refuse), the decoder, and the copy in RAM
 * (rgb565pack_lvgl_image_copy). It compares every visible pixel with
 * rgb565unpack's preview BMP_PREVIEW/NNN.bmp. Then it does it all again and
 * checks that LVGL's heap holds what it held after the first round. Prints a
 * line a case and "N passed, N failed"; exits 0 when every case matches. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "rgb565pack_lvgl.h"

/* Full mode renders into 400 * 300 * 2 = 240000 bytes at once; partial mode gets 2 * 400 * 40 =
   32000, so the screen arrives in strips of at most 40 rows. */
enum { kWidth = 400, kHeight = 300, kPartialRows = 40 };

/* What the display would show, gathered by flush. Pixels are uint16_t in the processor's order, so
   widened() can shift them without swapping bytes. */
static uint16_t screen[kHeight][kWidth];
static uint8_t draw_buffer[kWidth * kHeight * 2] __attribute__((aligned(64)));

/* `area` is inclusive at both ends, and its rows lie in `pixels` without padding. For a full-width
   strip with y1 = 40, row 41 starts at byte 2 * 400 * 1 = 800. */
static void flush(lv_display_t *display, const lv_area_t *area, uint8_t *pixels) {
  const int32_t width = lv_area_get_width(area);
  int32_t y;
  for (y = area->y1; y <= area->y2; ++y) {
    memcpy(&screen[y][area->x1], pixels + 2 * (size_t)width * (size_t)(y - area->y1),
           2 * (size_t)width);
  }
  /* LVGL has one buffer here and waits for this call before it renders into it again. */
  lv_display_flush_ready(display);
}

/* Returns 0 on success, as the reader's callback. Each call seeks first, so reads do not depend on
   each other or on where load() left the file; a short read counts as a failure. */
static int read_file(void *context, uint32_t position, uint8_t *buffer, uint32_t length) {
  FILE *file = (FILE *)context;
  return fseek(file, (long)position, SEEK_SET) != 0 || fread(buffer, 1, length, file) != length;
}

/* Reads the whole file into a malloc'd block that the caller owns, and sets `size` to its length;
   NULL on failure. */
static uint8_t *load(FILE *file, uint32_t *size) {
  uint8_t *bytes;
  long length;
  if (fseek(file, 0, SEEK_END) != 0 || (length = ftell(file)) < 0) return NULL;
  *size = (uint32_t)length;
  /* The extra byte keeps an empty file from asking for malloc(0), which may return NULL and look
     like a failure. */
  bytes = (uint8_t *)malloc((size_t)length + 1); /* malloc's alignment: at least 2 */
  if (bytes == NULL || fseek(file, 0, SEEK_SET) != 0 ||
      fread(bytes, 1, (size_t)length, file) != (size_t)length) {
    return NULL;
  }
  return bytes;
}

/* The preview's pixel (x, y) as 0xRRGGBB: a 24-bit BMP, bottom-up or top-down. */
typedef struct preview {
  uint8_t *bytes;
  /* A negative height means the rows are stored top-down. */
  int32_t width, height;
  /* Where the pixels start, in bytes from the start of the file. */
  uint32_t offset;
} preview;

/* Reads an n-byte little-endian number, n at most 4, from its highest byte down: bytes 90 01 give
   0x01, then 0x0190 = 400. */
static uint32_t little(const uint8_t *p, int n) {
  uint32_t value = 0;
  while (n-- > 0) value = value << 8 | p[n];
  return value;
}

/* Returns 1 only for a 24-bit preview. On success p->bytes belongs to the caller, and main frees
   it after the picture's last case. */
static int load_preview(const char *folder, uint32_t index, preview *p) {
  char path[512];
  FILE *file;
  uint32_t size;
  snprintf(path, sizeof path, "%s/%03lu.bmp", folder, (unsigned long)index);
  if ((file = fopen(path, "rb")) == NULL || (p->bytes = load(file, &size)) == NULL) return 0;
  fclose(file);
  p->offset = little(p->bytes + 10, 4);
  p->width = (int32_t)little(p->bytes + 18, 4);
  /* The cast brings back the sign of a top-down height: 0xFFFFFF10 becomes -240. */
  p->height = (int32_t)little(p->bytes + 22, 4);
  return little(p->bytes + 28, 2) == 24;
}

static uint32_t preview_pixel(const preview *p, int32_t x, int32_t y) {
  /* BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 = 16. */
  const uint32_t stride = ((uint32_t)p->width * 3 + 3) & ~3u;
  /* In a bottom-up file of 240 rows, the top row (y = 0) is stored last, as row 239. */
  const int32_t row = p->height > 0 ? p->height - 1 - y : y;
  const uint8_t *pixel = p->bytes + p->offset + (uint32_t)row * stride + 3u * (uint32_t)x;
  /* BMP stores blue first, then green, then red. */
  return (uint32_t)pixel[2] << 16 | (uint32_t)pixel[1] << 8 | pixel[0];
}

/* An RGB565 value widened as rgb565unpack widens it. */
static uint32_t widened(uint16_t value) {
  /* The top bits are repeated in the low ones, so that full intensity stays full: red 31 gives 248
     | 7 = 255, green 63 gives 252 | 3 = 255. */
  const uint32_t red = value >> 11, green = (value >> 5) & 0x3F, blue = value & 0x1F;
  return (red << 3 | red >> 2) << 16 | (green << 2 | green >> 4) << 8 | (blue << 3 | blue >> 2);
}

/* Returns 2 when the run cannot be set up or an image that a case needs is refused, 1 when a case
   fails. Each picture counts 2 modes * 5 ways * 2 placements = 20 cases. */
int main(int argc, char **argv) {
  static const char *const modes[] = {"full", "partial"};
  static const char *const ways[] = {"descriptor", "decoder", "descriptor, high first",
                                     "decoder, high first", "copy, high first"};
  /* Room for 320 x 240 pixels; for a larger picture rgb565pack_lvgl_image_copy returns 0 and the
     run ends with 2. */
  static uint8_t copy[2 * 320 * 240] __attribute__((aligned(4)));
  FILE *table_file, *data_file;
  rgb565pack_source memory_table = {NULL, NULL, NULL, 0}, memory_data = {NULL, NULL, NULL, 0};
  rgb565pack_source file_table = {NULL, read_file, NULL, 0}, file_data = {NULL, read_file, NULL, 0};
  rgb565pack_source high_table = {NULL, NULL, NULL, 0}, high_data = {NULL, NULL, NULL, 0};
  rgb565pack_source high_file_data = {NULL, read_file, NULL, 0};
  rgb565pack_files in_memory, in_files, high_in_memory, high_in_files;
  uint8_t *swapped;
  FILE *swapped_file;
  uint32_t i;
  lv_display_t *display;
  lv_mem_monitor_t monitor;
  size_t free_after_first_round = 0;
  int passed = 0, failed = 0, round;
  if (argc != 4) {
    fprintf(stderr, "usage: rgb565pack_lvgl_host_check TABLE.BIN BMPDATA.BIN BMP_PREVIEW\n");
    return 2;
  }
  table_file = fopen(argv[1], "rb");
  data_file = fopen(argv[2], "rb");
  if (table_file == NULL || data_file == NULL) return 2;
  memory_table.memory = load(table_file, &memory_table.size);
  memory_data.memory = load(data_file, &memory_data.size);
  file_table.context = table_file;
  file_table.size = memory_table.size;
  file_data.context = data_file;
  file_data.size = memory_data.size;
  if (memory_table.memory == NULL || memory_data.memory == NULL ||
      rgb565pack_open(&in_memory, &memory_table, &memory_data) != RGB565PACK_OK ||
      rgb565pack_open(&in_files, &file_table, &file_data) != RGB565PACK_OK) {
    fprintf(stderr, "not a pair that agrees\n");
    return 2;
  }
  /* The pair packed high byte first: the same table, every pixel swapped, in
   * memory and in a file. */
  swapped = (uint8_t *)malloc(memory_data.size + 1);
  swapped_file = tmpfile();
  if (swapped == NULL || swapped_file == NULL) return 2;
  /* Works on the whole file, two bytes at a time: 34 12 becomes 12 34. */
  for (i = 0; i + 1 < memory_data.size; i += 2) {
    swapped[i] = memory_data.memory[i + 1];
    swapped[i + 1] = memory_data.memory[i];
  }
  if (fwrite(swapped, 1, memory_data.size, swapped_file) != memory_data.size) return 2;
  high_table = memory_table;
  high_data.memory = swapped;
  high_data.size = memory_data.size;
  /* The stream was just written; C requires a seek before it is read, and read_file does one on
     each call. */
  high_file_data.context = swapped_file;
  high_file_data.size = memory_data.size;
  if (rgb565pack_open(&high_in_memory, &high_table, &high_data) != RGB565PACK_OK ||
      rgb565pack_open(&high_in_files, &file_table, &high_file_data) != RGB565PACK_OK) {
    return 2;
  }

  /* LVGL must be initialised before the display and the decoder are registered with it. */
  lv_init();
  display = lv_display_create(kWidth, kHeight);
  lv_display_set_color_format(display, LV_COLOR_FORMAT_RGB565);
  lv_display_set_flush_cb(display, flush);
  rgb565pack_lvgl_decoder_init();
  printf("LVGL %d.%d.%d\n", LVGL_VERSION_MAJOR, LVGL_VERSION_MINOR, LVGL_VERSION_PATCH);

  /* The first round is silent and uncounted: it lets LVGL make the allocations it keeps, so that
     the second should end with the same free heap. */
  for (round = 0; round < 2; ++round) {
    uint32_t index;
    int mode, way, clipped;
    for (index = 0; index < in_memory.count; ++index) {
      rgb565pack_picture picture;
      preview expected;
      if (rgb565pack_picture_at(&in_memory, index, &picture) != RGB565PACK_OK ||
          !load_preview(argv[3], index, &expected) || expected.width != picture.xsize ||
          (expected.height != picture.ysize && expected.height != -(int32_t)picture.ysize)) {
        fprintf(stderr, "no preview for picture %lu\n", (unsigned long)index);
        return 2;
      }
      for (mode = 0; mode < 2; ++mode) {
        lv_display_set_buffers(
            display, draw_buffer, NULL, mode == 0 ? sizeof draw_buffer : 2 * kWidth * kPartialRows,
            mode == 0 ? LV_DISPLAY_RENDER_MODE_FULL : LV_DISPLAY_RENDER_MODE_PARTIAL);
        for (way = 0; way < 5; ++way) {
          for (clipped = 0; clipped < 2; ++clipped) {
            /* Static, since LVGL keeps the pointer it is given; the object is deleted before the
               next case refills them. */
            static rgb565pack_lvgl_image_dsc image;
            static rgb565pack_lvgl_source source;
            /* A 320 x 240 picture goes to x = -106, y = 300 - 120 = 180 when clipped, leaving 214
               x 120 pixels visible. */
            const int32_t x = clipped ? -(int32_t)picture.xsize / 3 : 7;
            const int32_t y = clipped ? kHeight - (int32_t)picture.ysize / 2 : 5;
            lv_obj_t *object = lv_image_create(lv_screen_active());
            long differing = 0, compared = 0;
            int32_t px, py;
            if (way == 0) {
              if (!rgb565pack_lvgl_image(&in_memory, &picture, &image)) return 2;
              lv_image_set_src(object, &image);
            } else if (way == 1) {
              rgb565pack_lvgl_source_init(&source, &in_files, &picture);
              lv_image_set_src(object, &source.image);
            } else if (way == 2) {
              const int in_place = rgb565pack_lvgl_image_stored(&high_in_memory, &picture,
                                                                RGB565PACK_HIGH_BYTE_FIRST, &image);
#if LVGL_VERSION_MAJOR == 9 && LVGL_VERSION_MINOR < 3
              /* The `continue` skips the deletion at the end of the case, so the object has to go
                 here or it would stay on the heap. */
              lv_obj_delete(object);
              if (round == 1) {
                printf("%s picture %lu, %s, %s, %s: refused before 9.3\n",
                       in_place ? "FAILED" : "ok    ", (unsigned long)index, ways[way], modes[mode],
                       clipped ? "clipped" : "whole");
                in_place ? ++failed : ++passed;
              }
              continue;
#else
              /* From 9.3 on, a refusal here, as when LV_DRAW_SW_SUPPORT_RGB565_SWAPPED is off,
                 ends the run. */
              if (!in_place) return 2;
              lv_image_set_src(object, &image);
#endif
            } else if (way == 3) {
              rgb565pack_lvgl_source_init_stored(&source, &high_in_files, &picture,
                                                 RGB565PACK_HIGH_BYTE_FIRST);
              lv_image_set_src(object, &source.image);
            } else {
              if (!rgb565pack_lvgl_image_copy(&high_in_files, &picture, RGB565PACK_HIGH_BYTE_FIRST,
                                              copy, sizeof copy, &image)) {
                return 2;
              }
              lv_image_set_src(object, &image);
            }
            lv_obj_set_pos(object, x, y);
            /* Cleared so that pixels left from the previous case cannot pass for this one's;
               invalidating the whole screen makes flush fill all of it again. */
            memset(screen, 0, sizeof screen);
            lv_obj_invalidate(lv_screen_active());
            /* Renders and flushes before it returns, so `screen` can be compared at once, without
               a timer loop. */
            lv_refr_now(display);
            for (py = 0; py < (int32_t)picture.ysize; ++py) {
              for (px = 0; px < (int32_t)picture.xsize; ++px) {
                if (x + px < 0 || x + px >= kWidth || y + py < 0 || y + py >= kHeight) continue;
                ++compared;
                differing += widened(screen[y + py][x + px]) != preview_pixel(&expected, px, py);
              }
            }
            lv_obj_delete(object);
            /* Draws the empty screen, so that no pending redraw is carried into the next case. */
            lv_refr_now(display);
            if (round == 1) {
              /* A case that compared no pixels proves nothing, so it fails. */
              const int ok = differing == 0 && compared > 0;
              printf("%s picture %lu, %s, %s, %s: %ld of %ld pixels differ\n",
                     ok ? "ok    " : "FAILED", (unsigned long)index, ways[way], modes[mode],
                     clipped ? "clipped" : "whole", differing, compared);
              ok ? ++passed : ++failed;
            }
          }
        }
      }
      free(expected.bytes);
    }
    /* Taken when no image object is left; after the loop `monitor` holds the second round's
       figures. */
    lv_mem_monitor(&monitor);
    if (round == 0) free_after_first_round = monitor.free_size;
  }
  if (monitor.free_size != free_after_first_round) {
    printf("FAILED the heap: %lu bytes free after the first round, %lu after the second\n",
           (unsigned long)free_after_first_round, (unsigned long)monitor.free_size);
    ++failed;
  } else {
    printf("ok     the heap: %lu bytes free after each round\n", (unsigned long)monitor.free_size);
    ++passed;
  }
  printf("%d passed, %d failed\n", passed, failed);
  return failed != 0;
}
