/* Stand-in for the version.h that Zephyr v4.1.0's build writes from its
 * version.h.in (cmake/modules/version.cmake fills it in) at
 * include/generated/zephyr/version.h (Zephyr 3.7 on: #include <zephyr/version.h>).
 * The file and its place are the release's; the values are v4.1.0's. */
#ifndef _KERNEL_VERSION_H_
#define _KERNEL_VERSION_H_

#define ZEPHYR_VERSION_CODE 262400
#define ZEPHYR_VERSION(a,b,c) (((a) << 16) + ((b) << 8) + (c))

#define KERNELVERSION          0x04010000
#define KERNEL_VERSION_NUMBER  0x040100
#define KERNEL_VERSION_MAJOR   4
#define KERNEL_VERSION_MINOR   1
#define KERNEL_PATCHLEVEL      0
#define KERNEL_VERSION_STRING  "4.1.0"

#endif /* _KERNEL_VERSION_H_ */
