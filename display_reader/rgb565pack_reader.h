/* rgb565pack_reader: reads the two files that rgb565pack writes, on the device.
 *
 * Synopsis (a complete program: examples/draw_to_ppm.c):
 *
 *   rgb565pack_source table = {table_bin, NULL, NULL, table_size};   in memory
 *   rgb565pack_source data = {NULL, read_file, &file, data_size};    or by callback
 *   rgb565pack_files files;
 *   rgb565pack_picture picture;
 *   if (rgb565pack_open(&files, &table, &data) == RGB565PACK_OK &&     checks the pair once
 *       rgb565pack_picture_at(&files, 3, &picture) == RGB565PACK_OK) {
 *     rgb565pack_draw(&files, &picture, x, y, &screen, RGB565PACK_HIGH_BYTE_FIRST,
 *                     buffer, second_buffer, sizeof buffer, sink, wait, context);
 *   }
 *
 * Byte order: RGB565PACK_HIGH_BYTE_FIRST for panels that take the bytes in the
 * order they are sent (most SPI and 8080 panels); RGB565PACK_LOW_BYTE_FIRST for
 * a uint16_t framebuffer in memory on a little-endian processor, and for LVGL's
 * RGB565 there. The wrong one shows as wrong colours with banding.
 *
 * Stored order: BMPDATA.BIN is low byte first unless it was packed with
 * `rgb565pack --byte-order high-first`; its pictures.h then says
 * RGB565PACK_PIXELS_HIGH_BYTE_FIRST 1 (0, or no such line in an older
 * pictures.h: low byte first). The functions named *_stored take that order;
 * the others read a low-byte-first pair. When the stored order is the one
 * asked for, nothing is swapped, and rgb565pack_draw_stored from memory copies
 * nothing either:
 *
 *   #ifndef RGB565PACK_PIXELS_HIGH_BYTE_FIRST     an older pictures.h
 *   #define RGB565PACK_PIXELS_HIGH_BYTE_FIRST 0
 *   #endif
 *   rgb565pack_draw_stored(&files, &picture, x, y, &screen,
 *                          (rgb565pack_byte_order)RGB565PACK_PIXELS_HIGH_BYTE_FIRST,
 *                          RGB565PACK_HIGH_BYTE_FIRST, buffer, second_buffer,
 *                          sizeof buffer, sink, wait, context);
 *
 * Drop rgb565pack_reader.h and rgb565pack_reader.c into a firmware build. The
 * reader is portable C99, usable from C++, and freestanding: it needs nothing
 * but <stdint.h> and <stddef.h>, allocates nothing, uses no floating point and
 * no recursion, keeps no state of its own (no .data, no .bss), and reads every
 * multi-byte value a byte at a time, so it never makes an unaligned access and
 * gives the same results on little- and big-endian processors.
 *
 * The files, as rgb565pack writes them (every value unsigned, little-endian):
 *
 *   TABLE.BIN    one 16-byte entry per picture, at most 1000; entry k:
 *                  byte  0, 2 bytes: number   k
 *                  byte  2, 2 bytes: xsize    width in pixels
 *                  byte  4, 2 bytes: ysize    height in pixels
 *                  byte  6, 4 bytes: offset   where the picture starts in
 *                                             BMPDATA.BIN: the sum of
 *                                             2 * xsize * ysize over the
 *                                             pictures before it (note: not on
 *                                             a 4-byte boundary)
 *                  byte 10, 6 bytes: reserved zero
 *   BMPDATA.BIN  every picture's pixels, picture after picture, each top row
 *                first and left to right; each pixel is its RGB565 value
 *                (red in bits 15-11, green 10-5, blue 4-0) in 2 bytes, low
 *                byte first. Its length is the sum of 2 * xsize * ysize.
 *
 * Each file is a source: in addressable memory (linked into flash, or mapped),
 * or behind a read callback (an SD card, external flash). Positions and sizes
 * are 32 bits: a pair whose data passes 4 GiB - 1 bytes is refused.
 *
 * Every function returns a status and never reads outside a source: a file
 * that is cut, corrupt or changed under the reader gives RGB565PACK_BAD_FILES. */
#ifndef RGB565PACK_READER_H_
#define RGB565PACK_READER_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* clang-format off: one declaration a line, aligned, for reading */

typedef enum rgb565pack_status {
  RGB565PACK_OK = 0,
  RGB565PACK_READ_FAILED = 1,   /* a read callback returned non-zero */
  RGB565PACK_BAD_FILES = 2,     /* not a TABLE.BIN and BMPDATA.BIN pair as rgb565pack writes them */
  RGB565PACK_OUT_OF_RANGE = 3,  /* no picture at that index, or a rectangle outside the picture */
  RGB565PACK_BAD_ARGUMENT = 4,  /* a null pointer, or a buffer too small for one row */
  RGB565PACK_SINK_FAILED = 5    /* the sink or wait callback returned non-zero */
} rgb565pack_status;

/* Reads length bytes at position into buffer; returns 0 when all of them were
 * read. The reader only asks for bytes inside the source's size. */
typedef int (*rgb565pack_read_fn)(void *context, uint32_t position, uint8_t *buffer,
                                  uint32_t length);

/* One file. Give `memory` for a file in addressable memory (then `read` is not
 * used), or `read` and `context` for one behind a callback; `size` always. */
typedef struct rgb565pack_source {
  const uint8_t *memory;    /* the whole file in addressable memory (mapped flash, linked in), or NULL */
  rgb565pack_read_fn read;  /* used when memory is NULL */
  void *context;
  uint32_t size;            /* the file's length in bytes */
} rgb565pack_source;

/* The pair, once rgb565pack_open has checked it. */
typedef struct rgb565pack_files {
  rgb565pack_source table, data;
  uint32_t count;           /* set by rgb565pack_open */
} rgb565pack_files;

/* One table entry, decoded: the picture's number, size, and offset in BMPDATA.BIN. */
typedef struct rgb565pack_picture { uint16_t number, xsize, ysize; uint32_t offset; } rgb565pack_picture;

/* A rectangle: its top-left corner and its size in pixels. */
typedef struct rgb565pack_area { int32_t x, y; uint16_t width, height; } rgb565pack_area;

/* The byte order of the pixels handed out, or stored. Its values are those of
 * pictures.h's RGB565PACK_PIXELS_HIGH_BYTE_FIRST. */
typedef enum rgb565pack_byte_order {
  RGB565PACK_LOW_BYTE_FIRST = 0,   /* as BMPDATA.BIN stores it by default */
  RGB565PACK_HIGH_BYTE_FIRST = 1   /* as most SPI panels take it */
} rgb565pack_byte_order;

/* Takes a block of whole rows for the panel area `area`: area->width *
 * area->height pixels of 2 bytes, rows top to bottom. Returns 0 to go on. The
 * buffer may still be in use (a DMA transfer) when it returns. */
typedef int (*rgb565pack_sink_fn)(void *context, const rgb565pack_area *area,
                                  const uint8_t *pixels);
/* Returns when `buffer`, handed to the sink earlier, is no longer in use.
 * Returns 0 to go on. */
typedef int (*rgb565pack_wait_fn)(void *context, const uint8_t *buffer);

/* Checks the whole pair once, in one pass over TABLE.BIN, and sets
 * files->count. TABLE.BIN's length must be a multiple of 16 with at most 1000
 * entries; entry k must have number k, an offset equal to the sum of the
 * earlier pictures' sizes, and zero reserved bytes; BMPDATA.BIN's size must be
 * that sum. Through a callback it reads in chunks, with at most 256 bytes of
 * stack. BAD_ARGUMENT for a null pointer or a source with neither memory nor
 * read; BAD_FILES for a pair that does not agree (count is then 0). */
rgb565pack_status rgb565pack_open(rgb565pack_files *files, const rgb565pack_source *table,
                                  const rgb565pack_source *data);

/* Entry `index`, decoded. OUT_OF_RANGE when index >= count. It checks the entry
 * again (its number, and that the picture lies inside BMPDATA.BIN), so a file
 * changed since rgb565pack_open gives BAD_FILES, never a read out of bounds. */
rgb565pack_status rgb565pack_picture_at(const rgb565pack_files *files, uint32_t index,
                                        rgb565pack_picture *picture);

/* Copies the rectangle `rect`, in the picture's own coordinates and wholly
 * inside it (else OUT_OF_RANGE), into `pixels`: width * height * 2 bytes, rows
 * top to bottom, in the given byte order. An empty rectangle writes nothing.
 * Through a callback, rows that span the picture's whole width are one read;
 * otherwise it is one read per row. */
rgb565pack_status rgb565pack_read_rect(const rgb565pack_files *files,
                                       const rgb565pack_picture *picture,
                                       const rgb565pack_area *rect, rgb565pack_byte_order order,
                                       uint8_t *pixels);

/* Draws the picture with its top-left pixel at panel position (x, y), which may
 * be negative or off the panel, sending the part inside `clip` (NULL: no
 * clipping) and at panel coordinates up to INT32_MAX to `sink`, top to bottom. Each sink call carries as many whole rows
 * of the clipped width as fit in buffer_size bytes (BAD_ARGUMENT when not even
 * one does). With a second_buffer, blocks alternate between the two buffers, so
 * that sending one overlaps reading the next. Before a buffer is filled again,
 * and for every buffer still in use before draw returns, wait(context, buffer)
 * is called when `wait` is not NULL: on return, no buffer is in use. An empty
 * intersection calls nothing and is OK. A non-zero return from sink or wait
 * stops the draw with SINK_FAILED. */
rgb565pack_status rgb565pack_draw(const rgb565pack_files *files, const rgb565pack_picture *picture,
                                  int32_t x, int32_t y, const rgb565pack_area *clip,
                                  rgb565pack_byte_order order, uint8_t *buffer,
                                  uint8_t *second_buffer, uint32_t buffer_size,
                                  rgb565pack_sink_fn sink, rgb565pack_wait_fn wait,
                                  void *context);

/* rgb565pack_read_rect for a BMPDATA.BIN whose pixels are stored in
 * `stored_order`: the bytes of each pixel are swapped only when `order` is the
 * other one. */
rgb565pack_status rgb565pack_read_rect_stored(const rgb565pack_files *files,
                                              const rgb565pack_picture *picture,
                                              const rgb565pack_area *rect,
                                              rgb565pack_byte_order stored_order,
                                              rgb565pack_byte_order order, uint8_t *pixels);

/* rgb565pack_draw for a BMPDATA.BIN whose pixels are stored in `stored_order`,
 * handed to the sink in `order`: swapped only when the two differ. When they
 * are the same and BMPDATA.BIN is a memory source, nothing is copied: each
 * block the sink gets points into the data itself, and the buffers are not
 * written (`buffer` may then be NULL; buffer_size still caps a block, for DMA
 * limits). Such a block is as many whole rows as fit buffer_size when the clip
 * keeps the picture's whole width, else one row, and is 2-byte aligned when
 * the data is. The promises stay those of rgb565pack_draw, with each block in
 * place of a buffer: at most two blocks in flight with a second_buffer, else
 * one; wait(context, block) before a block's slot is used again and for every
 * block in flight before the draw returns. Otherwise it copies, as
 * rgb565pack_draw does. */
rgb565pack_status rgb565pack_draw_stored(const rgb565pack_files *files,
                                         const rgb565pack_picture *picture, int32_t x, int32_t y,
                                         const rgb565pack_area *clip,
                                         rgb565pack_byte_order stored_order,
                                         rgb565pack_byte_order order, uint8_t *buffer,
                                         uint8_t *second_buffer, uint32_t buffer_size,
                                         rgb565pack_sink_fn sink, rgb565pack_wait_fn wait,
                                         void *context);

/* For a memory source: the picture's first pixel in BMPDATA.BIN (in the
 * stored order, low byte first by default), for zero-copy use with LVGL or DMA. It is 2-byte aligned only when
 * the data is, which zero-copy use needs: link BMPDATA.BIN at an aligned
 * address (.balign 4). NULL for a callback source, or a picture that does not
 * lie inside the data. */
const uint8_t *rgb565pack_pixels(const rgb565pack_files *files, const rgb565pack_picture *picture);

/* clang-format on */

#ifdef __cplusplus
}
#endif

#endif /* RGB565PACK_READER_H_ */
