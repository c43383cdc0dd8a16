/* Stand-in for Zephyr's generated zephyr/version.h (made from version.h.in at
 * build time, 3.6 on), so that CI compiles rgb565pack_zephyr.c with -Werror for
 * each release without Zephyr. The release is chosen by the macros the real
 * file defines: -DKERNEL_VERSION_MAJOR=4 -DKERNEL_VERSION_MINOR=1
 * -DKERNEL_PATCHLEVEL=0. */
#ifndef STAND_IN_ZEPHYR_VERSION_H_
#define STAND_IN_ZEPHYR_VERSION_H_

#if !defined(KERNEL_VERSION_MAJOR) || !defined(KERNEL_VERSION_MINOR) || !defined(KERNEL_PATCHLEVEL)
#error \
    "give the Zephyr release: -DKERNEL_VERSION_MAJOR=... -DKERNEL_VERSION_MINOR=... -DKERNEL_PATCHLEVEL=..."
#endif

/* version.h.in */
#define ZEPHYR_VERSION(a, b, c) (((a) << 16) + ((b) << 8) + (c))
#define ZEPHYR_VERSION_CODE \
  ZEPHYR_VERSION(KERNEL_VERSION_MAJOR, KERNEL_VERSION_MINOR, KERNEL_PATCHLEVEL)

#endif /* STAND_IN_ZEPHYR_VERSION_H_ */
