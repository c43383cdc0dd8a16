/* Stand-in for the version.h that Zephyr v3.6.0's build writes from its
 * version.h.in (cmake/modules/version.cmake fills it in) at
 * include/generated/version.h (Zephyr 3.6 and before: #include <version.h>).
 * The file and its place are the release's; the values are v3.6.0's. */
#ifndef _KERNEL_VERSION_H_
#define _KERNEL_VERSION_H_

#define ZEPHYR_VERSION_CODE 198144
#define ZEPHYR_VERSION(a,b,c) (((a) << 16) + ((b) << 8) + (c))

#define KERNELVERSION          0x03060000
#define KERNEL_VERSION_NUMBER  0x030600
#define KERNEL_VERSION_MAJOR   3
#define KERNEL_VERSION_MINOR   6
#define KERNEL_PATCHLEVEL      0
#define KERNEL_VERSION_STRING  "3.6.0"

#endif /* _KERNEL_VERSION_H_ */
