/* Stand-in for ESP-IDF's components/esp_common/include/esp_idf_version.h, so
 * that CI compiles rgb565pack_esp_lcd.c with -Werror for each release without
 * ESP-IDF, and the host test runs it. The release is chosen by the macros the
 * real file defines: -DESP_IDF_VERSION_MAJOR=5 -DESP_IDF_VERSION_MINOR=0
 * -DESP_IDF_VERSION_PATCH=1. Every stand-in here holds only what the adapter
 * uses; the functions are defined by the host test's model of an IO. */
#ifndef STAND_IN_ESP_IDF_VERSION_H_
#define STAND_IN_ESP_IDF_VERSION_H_

#if !defined(ESP_IDF_VERSION_MAJOR) || !defined(ESP_IDF_VERSION_MINOR) || \
    !defined(ESP_IDF_VERSION_PATCH)
#error \
    "give the ESP-IDF release: -DESP_IDF_VERSION_MAJOR=... -DESP_IDF_VERSION_MINOR=... -DESP_IDF_VERSION_PATCH=..."
#endif

/* esp_idf_version.h v5.0 on */
#define ESP_IDF_VERSION_VAL(major, minor, patch) ((major << 16) | (minor << 8) | (patch))
#define ESP_IDF_VERSION \
  ESP_IDF_VERSION_VAL(ESP_IDF_VERSION_MAJOR, ESP_IDF_VERSION_MINOR, ESP_IDF_VERSION_PATCH)

#endif /* STAND_IN_ESP_IDF_VERSION_H_ */
