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
  // A picture decoded whole is one large block, given back once it is
  // packed. glibc would raise its threshold for giving such blocks their own
  // mapping to the largest one freed, and keep the later ones in each
  // thread's heap, where their memory stays the program's: with a few
  // workers, a peak of twice the decodes' own.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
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
