/* rgb565pack_pair.h: TABLE.BIN and BMPDATA.BIN, linked into read-only data by
 * rgb565pack_add_pictures(... LINK_PAIR), each at a 4-byte boundary. As the
 * display reader's memory sources:
 *
 *   rgb565pack_source table = {rgb565pack_table, NULL, NULL, RGB565PACK_TABLE_SIZE};
 *   rgb565pack_source data = {rgb565pack_data, NULL, NULL, RGB565PACK_DATA_SIZE};
 */
#ifndef RGB565PACK_PAIR_H_
#define RGB565PACK_PAIR_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

extern const uint8_t rgb565pack_table[], rgb565pack_table_end[];
extern const uint8_t rgb565pack_data[], rgb565pack_data_end[];

#ifdef __cplusplus
}
#endif

#define RGB565PACK_TABLE_SIZE ((uint32_t)(rgb565pack_table_end - rgb565pack_table))
#define RGB565PACK_DATA_SIZE ((uint32_t)(rgb565pack_data_end - rgb565pack_data))

#endif /* RGB565PACK_PAIR_H_ */
