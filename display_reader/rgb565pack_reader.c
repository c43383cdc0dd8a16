/* rgb565pack_reader: see rgb565pack_reader.h for the API and the file formats.
 *
 * Written for small cores: no division but by constant powers of two, no
 * 64-bit multiplication, and every value read a byte at a time. */
#include "rgb565pack_reader.h"

#define ENTRY_BYTES 16u
#define MOST_ENTRIES 1000u
#define CHUNK_ENTRIES 8u /* entries per read in rgb565pack_open: 128 bytes of stack */

static uint32_t get16(const uint8_t *bytes) { return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8; }

static int usable(const rgb565pack_source *source) {
  return source != NULL && (source->memory != NULL || source->read != NULL);
}

/* Reads `length` bytes at `position`, which the caller has checked lie inside
 * the source; with `swap`, the bytes of each 2-byte pixel trade places. The
 * copy loop must not become a call to memcpy, which a freestanding build lacks. */
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif
static rgb565pack_status
fetch(const rgb565pack_source *source, uint32_t position, uint8_t *buffer, uint32_t length,
      uint32_t swap) {
  uint32_t i;
  if (source->memory == NULL) {
    if (source->read(source->context, position, buffer, length) != 0) {
      return RGB565PACK_READ_FAILED;
    }
    for (i = 0; swap && i + 1 < length; i += 2) {
      const uint8_t low = buffer[i];
      buffer[i] = buffer[i + 1];
      buffer[i + 1] = low;
    }
  } else {
    for (i = 0; i < length; ++i) buffer[i] = source->memory[position + (i ^ swap)];
  }
  return RGB565PACK_OK;
}

/* The one decoder of a table entry: BAD_FILES unless it is entry `index` with
 * zero reserved bytes. */
static rgb565pack_status decode(const uint8_t *entry, uint32_t index, rgb565pack_picture *picture) {
  uint32_t i;
  picture->number = (uint16_t)get16(entry);
  picture->xsize = (uint16_t)get16(entry + 2);
  picture->ysize = (uint16_t)get16(entry + 4);
  picture->offset = get16(entry + 6) | get16(entry + 8) << 16;
  for (i = 10; i < ENTRY_BYTES; ++i) {
    if (entry[i] != 0) return RGB565PACK_BAD_FILES;
  }
  return picture->number == index ? RGB565PACK_OK : RGB565PACK_BAD_FILES;
}

/* Whether the picture's 2 * xsize * ysize bytes lie inside `size` bytes of data. */
static int inside(const rgb565pack_picture *picture, uint32_t size) {
  return picture->offset <= size &&
         (uint32_t)picture->xsize * picture->ysize <= (size - picture->offset) / 2;
}

rgb565pack_status rgb565pack_open(rgb565pack_files *files, const rgb565pack_source *table,
                                  const rgb565pack_source *data) {
  uint8_t chunk[CHUNK_ENTRIES * ENTRY_BYTES];
  uint32_t count, index, total = 0;
  rgb565pack_status status;
  if (files == NULL || !usable(table) || !usable(data)) return RGB565PACK_BAD_ARGUMENT;
  files->table = *table;
  files->data = *data;
  files->count = 0;
  if (table->size % ENTRY_BYTES != 0 || table->size > MOST_ENTRIES * ENTRY_BYTES) {
    return RGB565PACK_BAD_FILES;
  }
  count = table->size / ENTRY_BYTES;
  for (index = 0; index < count; ++index) {
    rgb565pack_picture picture;
    uint32_t pixels;
    const uint32_t in_chunk = index % CHUNK_ENTRIES;
    if (in_chunk == 0) {
      const uint32_t left = count - index;
      status = fetch(table, index * ENTRY_BYTES, chunk,
                     (left < CHUNK_ENTRIES ? left : CHUNK_ENTRIES) * ENTRY_BYTES, 0);
      if (status != RGB565PACK_OK) return status;
    }
    status = decode(chunk + in_chunk * ENTRY_BYTES, index, &picture);
    if (status != RGB565PACK_OK) return status;
    pixels = (uint32_t)picture.xsize * picture.ysize;
    /* The running total stays within 4 GiB - 1, so it never wraps. */
    if (picture.offset != total || pixels > (0xFFFFFFFFu - total) / 2) {
      return RGB565PACK_BAD_FILES;
    }
    total += 2 * pixels;
  }
  if (data->size != total) return RGB565PACK_BAD_FILES;
  files->count = count;
  return RGB565PACK_OK;
}

rgb565pack_status rgb565pack_picture_at(const rgb565pack_files *files, uint32_t index,
                                        rgb565pack_picture *picture) {
  uint8_t entry[ENTRY_BYTES];
  rgb565pack_status status;
  if (files == NULL || picture == NULL) return RGB565PACK_BAD_ARGUMENT;
  if (index >= files->count) return RGB565PACK_OUT_OF_RANGE;
  if (!usable(&files->table) || index >= MOST_ENTRIES ||
      (index + 1) * ENTRY_BYTES > files->table.size) {
    return RGB565PACK_BAD_FILES;
  }
  status = fetch(&files->table, index * ENTRY_BYTES, entry, ENTRY_BYTES, 0);
  if (status == RGB565PACK_OK) status = decode(entry, index, picture);
  if (status == RGB565PACK_OK && !inside(picture, files->data.size)) status = RGB565PACK_BAD_FILES;
  return status;
}

rgb565pack_status rgb565pack_read_rect(const rgb565pack_files *files,
                                       const rgb565pack_picture *picture,
                                       const rgb565pack_area *rect, rgb565pack_byte_order order,
                                       uint8_t *pixels) {
  return rgb565pack_read_rect_stored(files, picture, rect, RGB565PACK_LOW_BYTE_FIRST, order,
                                     pixels);
}

rgb565pack_status rgb565pack_read_rect_stored(const rgb565pack_files *files,
                                              const rgb565pack_picture *picture,
                                              const rgb565pack_area *rect,
                                              rgb565pack_byte_order stored_order,
                                              rgb565pack_byte_order order, uint8_t *pixels) {
  uint32_t position, bytes, rows, row;
  rgb565pack_status status;
  if (files == NULL || picture == NULL || rect == NULL || pixels == NULL) {
    return RGB565PACK_BAD_ARGUMENT;
  }
  if (!usable(&files->data) || !inside(picture, files->data.size)) return RGB565PACK_BAD_FILES;
  if (rect->x < 0 || rect->y < 0 || (uint32_t)rect->x + rect->width > picture->xsize ||
      (uint32_t)rect->y + rect->height > picture->ysize) {
    return RGB565PACK_OUT_OF_RANGE;
  }
  if (rect->width == 0 || rect->height == 0) return RGB565PACK_OK;
  /* Inside the picture, so inside the data: none of this wraps. */
  position = picture->offset + 2 * ((uint32_t)rect->y * picture->xsize + (uint32_t)rect->x);
  bytes = 2u * rect->width;
  rows = rect->height;
  if (rect->width == picture->xsize) { /* whole rows lie end to end: one read */
    bytes *= rows;
    rows = 1;
  }
  for (row = 0; row < rows; ++row) {
    status = fetch(&files->data, position, pixels, bytes, (order != stored_order) ? 1u : 0u);
    if (status != RGB565PACK_OK) return status;
    position += 2u * picture->xsize;
    pixels += bytes;
  }
  return RGB565PACK_OK;
}

rgb565pack_status rgb565pack_draw(const rgb565pack_files *files, const rgb565pack_picture *picture,
                                  int32_t x, int32_t y, const rgb565pack_area *clip,
                                  rgb565pack_byte_order order, uint8_t *buffer,
                                  uint8_t *second_buffer, uint32_t buffer_size,
                                  rgb565pack_sink_fn sink, rgb565pack_wait_fn wait, void *context) {
  if (buffer == NULL) return RGB565PACK_BAD_ARGUMENT; /* it always copies */
  return rgb565pack_draw_stored(files, picture, x, y, clip, RGB565PACK_LOW_BYTE_FIRST, order,
                                buffer, second_buffer, buffer_size, sink, wait, context);
}

/* Without a buffer the blocks are the data's own bytes (in_place): nothing is
 * copied, and a block is whole rows only where they lie end to end. */
rgb565pack_status rgb565pack_draw_stored(
    const rgb565pack_files *files, const rgb565pack_picture *picture, int32_t x, int32_t y,
    const rgb565pack_area *clip, rgb565pack_byte_order stored_order, rgb565pack_byte_order order,
    uint8_t *buffer, uint8_t *second_buffer, uint32_t buffer_size, rgb565pack_sink_fn sink,
    rgb565pack_wait_fn wait, void *context) {
  const int in_place = buffer == NULL;
  int64_t left = x, top = y, right, bottom;
  const uint8_t *sent[2] = {NULL, NULL}; /* the block each slot holds in flight */
  uint8_t *const buffers[2] = {buffer, second_buffer};
  const uint8_t *pixels = NULL; /* in place: the picture's first pixel in the data */
  uint32_t which = 0, rows_per_block = 0, used = 0, done, rows = 0;
  const uint32_t slots = (second_buffer != NULL || in_place) ? 2u : 1u;
  rgb565pack_area rect, area;
  rgb565pack_status status = RGB565PACK_OK;
  if (files == NULL || picture == NULL || sink == NULL ||
      (in_place && (files->data.memory == NULL || stored_order != order))) {
    return RGB565PACK_BAD_ARGUMENT;
  }
  right = left + picture->xsize;
  bottom = top + picture->ysize;
  if (clip != NULL) {
    if (left < clip->x) left = clip->x;
    if (top < clip->y) top = clip->y;
    if (right > (int64_t)clip->x + clip->width) right = (int64_t)clip->x + clip->width;
    if (bottom > (int64_t)clip->y + clip->height) bottom = (int64_t)clip->y + clip->height;
  }
  /* Panel coordinates are int32_t: what lies past INT32_MAX is off any panel,
   * and is not drawn, so that no coordinate handed to the sink wraps. */
  if (right > (int64_t)INT32_MAX + 1) right = (int64_t)INT32_MAX + 1;
  if (bottom > (int64_t)INT32_MAX + 1) bottom = (int64_t)INT32_MAX + 1;
  if (left >= right || top >= bottom) return RGB565PACK_OK;
  area.x = (int32_t)left;
  area.width = rect.width = (uint16_t)(right - left);
  rect.x = (int32_t)(left - x);
  /* As many whole rows as fit the buffer, counted without a division; in
   * place, rows cut by the clip do not lie end to end: one a block. */
  while (rows_per_block < (uint32_t)(bottom - top) && buffer_size - used >= 2u * area.width &&
         !(in_place && rows_per_block == 1 && area.width != picture->xsize)) {
    used += 2u * area.width;
    ++rows_per_block;
  }
  if (rows_per_block == 0) return RGB565PACK_BAD_ARGUMENT;
  if (in_place && (pixels = rgb565pack_pixels(files, picture)) == NULL) {
    return RGB565PACK_BAD_FILES;
  }
  for (done = 0; top + done < bottom; done += rows) {
    const uint8_t *block;
    rows = (uint32_t)(bottom - top) - done;
    if (rows > rows_per_block) rows = rows_per_block;
    if (sent[which] != NULL) { /* sent earlier: wait before using the slot again */
      block = sent[which];
      sent[which] = NULL;
      if (wait != NULL && wait(context, block) != 0) {
        status = RGB565PACK_SINK_FAILED;
        break;
      }
    }
    rect.y = (int32_t)(top - y + done);
    area.y = (int32_t)(top + done);
    area.height = rect.height = (uint16_t)rows;
    if (in_place) { /* inside the picture, which lies inside the data */
      block = pixels + 2u * ((uint32_t)rect.y * picture->xsize + (uint32_t)rect.x);
    } else {
      block = buffers[which];
      status =
          rgb565pack_read_rect_stored(files, picture, &rect, stored_order, order, buffers[which]);
      if (status != RGB565PACK_OK) break;
    }
    if (sink(context, &area, block) != 0) {
      status = RGB565PACK_SINK_FAILED;
      break;
    }
    sent[which] = block;
    if (slots == 2u) which ^= 1;
  }
  for (which = 0; which < 2; ++which) {
    if (sent[which] != NULL && wait != NULL && wait(context, sent[which]) != 0 &&
        status == RGB565PACK_OK) {
      status = RGB565PACK_SINK_FAILED;
    }
  }
  return status;
}

const uint8_t *rgb565pack_pixels(const rgb565pack_files *files, const rgb565pack_picture *picture) {
  if (files == NULL || picture == NULL || files->data.memory == NULL ||
      !inside(picture, files->data.size)) {
    return NULL;
  }
  return files->data.memory + picture->offset;
}
