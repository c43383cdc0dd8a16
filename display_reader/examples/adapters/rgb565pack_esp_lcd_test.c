/* rgb565pack_esp_lcd_test: the esp_lcd adapter against a model of an esp_lcd
 * IO, on the host, through the stand-in headers (stand_ins/esp_idf).
 *
 * The model is single-threaded and keeps the order the real IO keeps: colour
 * transfers are queued in order and finish in order, each finish calls the
 * IO's registered on_color_trans_done (the "interrupt"), and
 * esp_lcd_panel_io_tx_param, which a panel's draw_bitmap calls before its
 * colour transfer, first finishes every transfer still queued. A transfer
 * finishes when the model says so: when the task would block on a semaphore,
 * in tx_param, or, for a case that asks, at once as it is queued. Other
 * transfers on the same IO (the application's own, as an LVGL flush) can be
 * in flight when a draw starts, finish between draws, or be queued during
 * one. At each finish the model checks that the buffer still holds what was
 * queued (a buffer written while in flight is a fault), then paints the block
 * as the panel takes it, high byte first. A case may stall the draw's first
 * transfer: its wait times out, and it finishes only after the draw returned.
 *
 * Exits 0 when every case holds, else 1 after printing the cases that fail. */
#include "rgb565pack_esp_lcd.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kPanelWidth = 64, kPanelHeight = 48, kPictureWidth = 37, kPictureHeight = 23 };
enum { kMaxQueued = 8 };

typedef struct transfer {
  int ours;    /* the adapter's, else the application's */
  int stalled; /* does not finish until the case lets it */
  const uint8_t *data;
  uint8_t copy[2 * kPanelWidth * kPanelHeight]; /* the bytes when queued */
  size_t size;
  int x, y, width, height;
} transfer;

struct QueueDefinition {
  int given;
};

/* The model: one panel on one IO. */
static struct model {
  esp_lcd_panel_io_color_trans_done_cb_t callback;
  void *callback_context;
  transfer queue[kMaxQueued];
  unsigned head, count;
  struct QueueDefinition semaphore;
  int semaphore_alive;
  size_t max_transfer_bytes; /* 0: no limit */
  int finish_at_queue;       /* every transfer finishes as it is queued */
  int callback_lost;         /* transfers finish without calling the callback */
  int stall_first;           /* the draw's first transfer stalls until released */
  unsigned app_at_draw;      /* queue an app transfer after the draw's n-th (0: never) */
  unsigned draws;
  const uint8_t *data_begin, *data_end; /* BMPDATA.BIN */
  unsigned from_data, from_buffers;     /* the draw's transfers, by where their bytes lie */
  /* what went wrong */
  unsigned overwritten, hangs, too_large, overflows;
  /* the application's own callback */
  unsigned app_queued, app_finished, app_wrong_context;
  uint16_t framebuffer[kPanelWidth * kPanelHeight];
} model;

static uint8_t app_pixels[16];
static int app_context;

static void finish_oldest(void) {
  transfer *t = &model.queue[model.head];
  model.head = (model.head + 1) % kMaxQueued;
  --model.count;
  if (memcmp(t->copy, t->data, t->size) != 0) ++model.overwritten;
  if (t->ours) {
    int row, column;
    for (row = 0; row < t->height; ++row) {
      for (column = 0; column < t->width; ++column) {
        const uint8_t *pixel = t->data + 2 * (row * t->width + column);
        model.framebuffer[(t->y + row) * kPanelWidth + t->x + column] =
            (uint16_t)(pixel[0] << 8 | pixel[1]);
      }
    }
  }
  if (model.callback != NULL && !model.callback_lost) {
    model.callback(NULL, NULL, model.callback_context);
  }
}

static void queue_transfer(int ours, const uint8_t *data, size_t size, int x, int y, int width,
                           int height) {
  transfer *t;
  if (model.count == kMaxQueued) {
    ++model.overflows;
    return;
  }
  t = &model.queue[(model.head + model.count) % kMaxQueued];
  t->ours = ours;
  t->stalled = ours && model.stall_first && model.draws == 0;
  if (ours && data >= model.data_begin && data < model.data_end) {
    ++model.from_data;
  } else if (ours) {
    ++model.from_buffers;
  }
  t->data = data;
  t->size = size;
  memcpy(t->copy, data, size);
  t->x = x;
  t->y = y;
  t->width = width;
  t->height = height;
  ++model.count;
  if (model.finish_at_queue) finish_oldest();
}

static void queue_app_transfer(void) {
  ++model.app_queued;
  queue_transfer(0, app_pixels, sizeof app_pixels, 0, 0, 8, 1);
}

static bool app_on_color_trans_done(esp_lcd_panel_io_handle_t io,
                                    esp_lcd_panel_io_event_data_t *edata, void *user_ctx) {
  (void)io;
  (void)edata;
  ++model.app_finished;
  if (user_ctx != &app_context) ++model.app_wrong_context;
  return false;
}

/* The stand-ins' functions, as the model. */

esp_err_t esp_lcd_panel_io_register_event_callbacks(esp_lcd_panel_io_handle_t io,
                                                    const esp_lcd_panel_io_callbacks_t *cbs,
                                                    void *user_ctx) {
  (void)io;
  model.callback = cbs->on_color_trans_done;
  model.callback_context = user_ctx;
  return ESP_OK;
}

esp_err_t esp_lcd_panel_io_tx_param(esp_lcd_panel_io_handle_t io, int lcd_cmd, const void *param,
                                    size_t param_size) {
  (void)io;
  (void)lcd_cmd;
  (void)param;
  (void)param_size;
  while (model.count > 0) { /* as ESP-IDF documents it */
    if (model.queue[model.head].stalled) {
      ++model.hangs; /* it would wait for ever */
      return ESP_FAIL;
    }
    finish_oldest();
  }
  return ESP_OK;
}

esp_err_t esp_lcd_panel_draw_bitmap(esp_lcd_panel_handle_t panel, int x_start, int y_start,
                                    int x_end, int y_end, const void *color_data) {
  const size_t size = 2u * (size_t)(x_end - x_start) * (size_t)(y_end - y_start);
  (void)panel;
  if (x_start < 0 || y_start < 0 || x_end > kPanelWidth || y_end > kPanelHeight) {
    return ESP_ERR_INVALID_ARG;
  }
  esp_lcd_panel_io_tx_param(NULL, 0x2A, NULL, 0); /* CASET, RASET: wait for the queue */
  if (model.max_transfer_bytes != 0 && size > model.max_transfer_bytes) {
    ++model.too_large; /* i80 asserts */
    return ESP_ERR_INVALID_ARG;
  }
  queue_transfer(1, (const uint8_t *)color_data, size, x_start, y_start, x_end - x_start,
                 y_end - y_start);
  if (++model.draws == model.app_at_draw) queue_app_transfer(); /* another task, mid-draw */
  return ESP_OK;
}

SemaphoreHandle_t xSemaphoreCreateBinary(void) {
  model.semaphore.given = 0;
  model.semaphore_alive = 1;
  return &model.semaphore;
}

/* Blocks until given: the IO goes on meanwhile, so the oldest transfer
 * finishes. With nothing in flight and nothing given it times out, or, with
 * portMAX_DELAY, would block for ever: a hang. */
BaseType_t xSemaphoreTake(SemaphoreHandle_t semaphore, TickType_t ticks) {
  while (!semaphore->given) {
    if (model.count == 0) {
      if (ticks == portMAX_DELAY) ++model.hangs;
      return pdFALSE; /* else it times out */
    }
    if (ticks == 0) return pdFALSE;
    if (model.queue[model.head].stalled) return pdFALSE; /* it times out */
    finish_oldest();
  }
  semaphore->given = 0;
  return pdTRUE;
}

BaseType_t xSemaphoreGiveFromISR(SemaphoreHandle_t semaphore, BaseType_t *woken) {
  semaphore->given = 1;
  *woken = pdFALSE;
  return pdTRUE;
}

void vSemaphoreDelete(SemaphoreHandle_t semaphore) {
  (void)semaphore;
  model.semaphore_alive = 0;
}

/* A pair of one picture, made here: TABLE.BIN's one entry and BMPDATA.BIN,
 * low byte first as by default, and the same pixels high byte first. */
static uint8_t table_bin[16];
static uint8_t bmpdata_bin[2 * kPictureWidth * kPictureHeight];
static uint8_t bmpdata_high_first[2 * kPictureWidth * kPictureHeight];

static void make_pair(void) {
  int i;
  table_bin[2] = kPictureWidth;
  table_bin[4] = kPictureHeight;
  for (i = 0; i < kPictureWidth * kPictureHeight; ++i) {
    const unsigned value = (unsigned)(i * 2654435761u >> 16); /* every bit in play */
    bmpdata_bin[2 * i] = (uint8_t)value;
    bmpdata_bin[2 * i + 1] = (uint8_t)(value >> 8);
    bmpdata_high_first[2 * i] = (uint8_t)(value >> 8);
    bmpdata_high_first[2 * i + 1] = (uint8_t)value;
  }
}

/* The pixel the panel should show at (px, py) after drawing at (x, y), or
 * 0xFFFF where the picture is not (the framebuffer's background). */
static uint16_t expected(int px, int py, int x, int y, rgb565pack_byte_order order) {
  const int column = px - x, row = py - y;
  const uint8_t *pixel;
  if (column < 0 || row < 0 || column >= kPictureWidth || row >= kPictureHeight) return 0xFFFF;
  pixel = bmpdata_bin + 2 * (row * kPictureWidth + column);
  /* The panel reads the first byte as the high one. */
  return order == RGB565PACK_HIGH_BYTE_FIRST ? (uint16_t)(pixel[1] << 8 | pixel[0])
                                             : (uint16_t)(pixel[0] << 8 | pixel[1]);
}

typedef struct test_case {
  const char *name;
  int buffers;
  uint32_t buffer_size;
  size_t max_transfer_bytes;
  rgb565pack_byte_order order;
  int finish_at_queue;
  int app_in_flight_at_start; /* the application's transfer still queued when the draw starts */
  int app_between_draws;      /* ... finishing after a first draw, before a second */
  unsigned app_at_draw;       /* ... queued by another task during the draw */
  int callback_lost;          /* someone registered another callback over the adapter's */
  rgb565pack_status status;
  int stall_first; /* the first transfer times out, then finishes late; a second draw follows */
  rgb565pack_byte_order stored_order; /* config.stored_order, and BMPDATA.BIN's */
  int in_place;                       /* no buffers: the blocks are sent from the data */
} test_case;

#define ROW (2 * kPictureWidth)

static const test_case cases[] = {
    {"one buffer, several blocks", 1, 3 * ROW, 0, RGB565PACK_HIGH_BYTE_FIRST, 0, 0, 0, 0, 0,
     RGB565PACK_OK, 0, RGB565PACK_LOW_BYTE_FIRST, 0},
    {"two buffers, several blocks", 2, 3 * ROW, 0, RGB565PACK_HIGH_BYTE_FIRST, 0, 0, 0, 0, 0,
     RGB565PACK_OK, 0, RGB565PACK_LOW_BYTE_FIRST, 0},
    {"one buffer, transfers finishing as queued", 1, 2 * ROW, 0, RGB565PACK_HIGH_BYTE_FIRST, 1, 0,
     0, 0, 0, RGB565PACK_OK, 0, RGB565PACK_LOW_BYTE_FIRST, 0},
    {"two buffers, transfers finishing as queued", 2, 2 * ROW, 0, RGB565PACK_HIGH_BYTE_FIRST, 1, 0,
     0, 0, 0, RGB565PACK_OK, 0, RGB565PACK_LOW_BYTE_FIRST, 0},
    {"one block", 2, ROW *kPictureHeight, 0, RGB565PACK_HIGH_BYTE_FIRST, 0, 0, 0, 0, 0,
     RGB565PACK_OK, 0, RGB565PACK_LOW_BYTE_FIRST, 0},
    {"low byte first (swap_color_bytes)", 2, 3 * ROW, 0, RGB565PACK_LOW_BYTE_FIRST, 0, 0, 0, 0, 0,
     RGB565PACK_OK, 0, RGB565PACK_LOW_BYTE_FIRST, 0},
    {"i80 max_transfer_bytes below the buffer", 2, 5 * ROW, 2 * ROW, RGB565PACK_HIGH_BYTE_FIRST, 0,
     0, 0, 0, 0, RGB565PACK_OK, 0, RGB565PACK_LOW_BYTE_FIRST, 0},
    {"i80 max_transfer_bytes below one row", 2, 5 * ROW, ROW - 2, RGB565PACK_HIGH_BYTE_FIRST, 0, 0,
     0, 0, 0, RGB565PACK_BAD_ARGUMENT, 0, RGB565PACK_LOW_BYTE_FIRST, 0},
    {"shared IO: app transfer in flight at the start, one buffer", 1, 3 * ROW, 0,
     RGB565PACK_HIGH_BYTE_FIRST, 0, 1, 0, 0, 0, RGB565PACK_OK, 0, RGB565PACK_LOW_BYTE_FIRST, 0},
    {"shared IO: app transfer in flight at the start, two buffers", 2, 3 * ROW, 0,
     RGB565PACK_HIGH_BYTE_FIRST, 0, 1, 0, 0, 0, RGB565PACK_OK, 0, RGB565PACK_LOW_BYTE_FIRST, 0},
    {"shared IO: app transfer between two draws, one buffer", 1, 3 * ROW, 0,
     RGB565PACK_HIGH_BYTE_FIRST, 0, 0, 1, 0, 0, RGB565PACK_OK, 0, RGB565PACK_LOW_BYTE_FIRST, 0},
    {"shared IO: app transfer between two draws, two buffers", 2, 3 * ROW, 0,
     RGB565PACK_HIGH_BYTE_FIRST, 0, 0, 1, 0, 0, RGB565PACK_OK, 0, RGB565PACK_LOW_BYTE_FIRST, 0},
    {"shared IO: another task's transfer during the draw fails it", 2, 3 * ROW, 0,
     RGB565PACK_HIGH_BYTE_FIRST, 0, 0, 0, 2, 0, RGB565PACK_SINK_FAILED, 0,
     RGB565PACK_LOW_BYTE_FIRST, 0},
    {"callback replaced: the wait times out, nothing waits for ever", 2, 3 * ROW, 0,
     RGB565PACK_HIGH_BYTE_FIRST, 0, 0, 0, 0, 1, RGB565PACK_SINK_FAILED, 0,
     RGB565PACK_LOW_BYTE_FIRST, 0},
    {"a wait times out; the late completion is not the application's", 1, 3 * ROW, 0,
     RGB565PACK_HIGH_BYTE_FIRST, 0, 0, 0, 0, 0, RGB565PACK_SINK_FAILED, 1,
     RGB565PACK_LOW_BYTE_FIRST, 0},
    /* the byte-order table: stored x panel order, copied or in place */
    {"stored high first, panel high first, copied unswapped", 2, 3 * ROW, 0,
     RGB565PACK_HIGH_BYTE_FIRST, 0, 0, 0, 0, 0, RGB565PACK_OK, 0, RGB565PACK_HIGH_BYTE_FIRST, 0},
    {"stored high first, panel low first, swapped once", 2, 3 * ROW, 0, RGB565PACK_LOW_BYTE_FIRST,
     0, 0, 0, 0, 0, RGB565PACK_OK, 0, RGB565PACK_HIGH_BYTE_FIRST, 0},
    {"stored high first, panel high first, in place", 0, 3 * ROW, 0, RGB565PACK_HIGH_BYTE_FIRST, 0,
     0, 0, 0, 0, RGB565PACK_OK, 0, RGB565PACK_HIGH_BYTE_FIRST, 1},
    {"stored low first, panel low first, in place", 0, 3 * ROW, 0, RGB565PACK_LOW_BYTE_FIRST, 0, 0,
     0, 0, 0, RGB565PACK_OK, 0, RGB565PACK_LOW_BYTE_FIRST, 1},
    {"in place, i80 max_transfer_bytes below the buffer size", 0, 5 * ROW, 2 * ROW,
     RGB565PACK_HIGH_BYTE_FIRST, 0, 0, 0, 0, 0, RGB565PACK_OK, 0, RGB565PACK_HIGH_BYTE_FIRST, 1},
    {"in place, transfers finishing as queued", 0, 3 * ROW, 0, RGB565PACK_HIGH_BYTE_FIRST, 1, 0, 0,
     0, 0, RGB565PACK_OK, 0, RGB565PACK_HIGH_BYTE_FIRST, 1},
    {"in place refused: stored low first, panel high first", 0, 3 * ROW, 0,
     RGB565PACK_HIGH_BYTE_FIRST, 0, 0, 0, 0, 0, RGB565PACK_BAD_ARGUMENT, 0,
     RGB565PACK_LOW_BYTE_FIRST, 1},
};

static int check(const char *name, int holds, const char *what) {
  if (!holds) printf("FAILED %s: %s\n", name, what);
  return holds;
}

static int run(const test_case *c) {
  static uint8_t buffers[2][kPictureHeight * 2 * kPictureWidth];
  rgb565pack_source table = {table_bin, NULL, NULL, sizeof table_bin};
  const uint8_t *stored =
      c->stored_order == RGB565PACK_HIGH_BYTE_FIRST ? bmpdata_high_first : bmpdata_bin;
  rgb565pack_source data = {stored, NULL, NULL, sizeof bmpdata_bin};
  uint8_t *first = c->in_place ? NULL : buffers[0];
  uint8_t *second = c->buffers == 2 ? buffers[1] : NULL;
  rgb565pack_esp_lcd_config config = RGB565PACK_ESP_LCD_CONFIG_DEFAULT;
  rgb565pack_esp_lcd lcd;
  rgb565pack_files files;
  rgb565pack_picture picture;
  rgb565pack_status status = RGB565PACK_OK;
  const rgb565pack_area screen = {0, 0, kPanelWidth, kPanelHeight};
  int ok = 1, draw, px, py, painted = 1;
  const int x = 5, y = 30; /* partly below the panel: clipped */
  memset(&model, 0, sizeof model);
  memset(model.framebuffer, 0xFF, sizeof model.framebuffer);
  model.max_transfer_bytes = c->max_transfer_bytes;
  model.finish_at_queue = c->finish_at_queue;
  model.app_at_draw = c->app_at_draw;
  model.callback_lost = c->callback_lost;
  model.stall_first = c->stall_first;
  model.data_begin = stored;
  model.data_end = stored + sizeof bmpdata_bin;
  model.callback = app_on_color_trans_done; /* the IO's own, set at its creation */
  model.callback_context = &app_context;
  config.order = c->order;
  config.max_transfer_bytes = c->max_transfer_bytes;
  config.previous = app_on_color_trans_done;
  config.previous_context = &app_context;
  config.stored_order = c->stored_order;
  if (rgb565pack_open(&files, &table, &data) != RGB565PACK_OK ||
      rgb565pack_picture_at(&files, 0, &picture) != RGB565PACK_OK) {
    return check(c->name, 0, "the pair");
  }
  ok &= check(c->name,
              rgb565pack_esp_lcd_init(&lcd, (esp_lcd_panel_handle_t)(void *)&model,
                                      (esp_lcd_panel_io_handle_t)(void *)&model, &config) == ESP_OK,
              "init");
  if (c->app_in_flight_at_start) queue_app_transfer();
  for (draw = 0; draw < (c->app_between_draws ? 2 : 1); ++draw) {
    if (draw == 1) {
      queue_app_transfer();
      finish_oldest(); /* the app's transfer ends between the draws */
      memset(model.framebuffer, 0xFF, sizeof model.framebuffer);
    }
    status = rgb565pack_esp_lcd_draw(&lcd, &files, &picture, x, y, &screen, first, second,
                                     c->buffer_size);
    if (status != RGB565PACK_OK) break;
  }
  ok &= check(c->name, status == c->status, "the draw's status");
  if (c->stall_first) {
    /* The stalled transfer ends after the draw gave up, then the
     * application's own; a second draw must then work. */
    model.queue[model.head].stalled = 0;
    finish_oldest();
    ok &= check(c->name, model.app_finished == 0,
                "a late completion of the draw went to the application's callback");
    queue_app_transfer();
    finish_oldest();
    ok &= check(c->name, model.app_finished == 1,
                "the application's callback after the timeout: not its own completion alone");
    memset(model.framebuffer, 0xFF, sizeof model.framebuffer);
    model.overwritten = 0; /* the buffer was rewritten while the stalled transfer held it */
    status = rgb565pack_esp_lcd_draw(&lcd, &files, &picture, x, y, &screen, buffers[0], NULL,
                                     c->buffer_size);
    ok &= check(c->name, status == RGB565PACK_OK, "the draw after the timeout");
  }
  ok &= check(c->name, model.hangs == 0, "a wait would have blocked for ever");
  ok &= check(c->name, model.too_large == 0, "a transfer above max_transfer_bytes");
  ok &= check(c->name, model.overflows == 0, "more transfers queued than the model holds");
  if (c->status == RGB565PACK_OK || c->stall_first) {
    ok &= check(c->name, model.overwritten == 0, "a buffer written while in flight");
    ok &= check(c->name, model.count == 0, "a transfer still in flight after the draw");
    ok &= check(c->name, model.app_finished == model.app_queued,
                "the application's callback missed a transfer of its own, or got one of ours");
    for (py = 0; py < kPanelHeight; ++py) {
      for (px = 0; px < kPanelWidth; ++px) {
        painted &= model.framebuffer[py * kPanelWidth + px] == expected(px, py, x, y, c->order);
      }
    }
    ok &= check(c->name, painted, "the panel does not show the picture");
    ok &= check(c->name,
                c->in_place ? model.from_buffers == 0 && model.from_data > 0
                            : model.from_data == 0 && model.from_buffers > 0,
                c->in_place ? "a block in place was copied" : "a block was sent from the data");
  }
  ok &= check(c->name, model.app_wrong_context == 0, "the application's callback, wrong context");
  ok &=
      check(c->name,
            rgb565pack_esp_lcd_deinit(&lcd) == ESP_OK && !model.semaphore_alive &&
                model.callback == app_on_color_trans_done && model.callback_context == &app_context,
            "deinit gives the IO its callback back");
  return ok;
}

int main(void) {
  size_t i;
  int failed = 0;
  make_pair();
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) failed += !run(&cases[i]);
  printf("%d passed, %d failed\n", (int)(sizeof cases / sizeof cases[0]) - failed, failed);
  return failed != 0;
}
