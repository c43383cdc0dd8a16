#include "program/process_start.h"

#include <cstdio>

#include "files/file_system.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace rgb565pack {

ProcessStart PrepareProcess() {
  ProcessStart start;
#if !defined(_WIN32)
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1) continue;
    if (descriptor == 1) start.output_was_closed = true;
    // open gives the lowest free number: the missing one.
    const int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != descriptor) {
      dup2(opened, descriptor);
      close(opened);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#if defined(__GLIBC__)
  // Fixed thresholds, which glibc would otherwise move. A block of 4 MiB
  // and up (a picture decoded whole, a library's large buffers) gets a
  // mapping of its own, returned when freed: left in the threads' heaps,
  // such blocks would pile up, each worker's heap holding its largest
  // (glibc raises the threshold to the largest block freed: 40 pictures
  // decoded whole on 15 workers took 81 MiB; at 16 MiB, 196 MiB; at 4 MiB,
  // 49 MiB). Smaller ones, the decoders' per-picture buffers, stay in the
  // heaps for the next picture: mapped and unmapped each time (at a
  // threshold of 128 KiB), they cost lossless WebP a quarter of its time in
  // the kernel, faulting fresh pages in.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
#endif
  // Windows needs none of this: its C runtime marks a missing standard handle's
  // number as taken at start, so no file gets it, and it has no such signals.
  return start;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
#if defined(_WIN32)
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
      const int length = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
      std::string argument(length > 0 ? static_cast<size_t>(length) : 1, '\0');
      WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), length, nullptr, nullptr);
      argument.pop_back();  // the terminating zero
      arguments.push_back(argument);
    }
    LocalFree(wide);
    return arguments;
  }
#endif
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

int PrintForOption(const char* program, const char* text) {
  std::fputs(text, stdout);
  const Status flushed = FlushStream(stdout, "standard output");
  if (flushed.ok()) return 0;
  std::fprintf(stderr, "%s: %s\n", program, flushed.message().c_str());
  return 2;
}

}  // namespace rgb565pack
