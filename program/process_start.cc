#include "program/process_start.h"

#include <cstdio>

#include "files/file_system.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#endif

namespace rgb565pack {

void PrepareProcess() {
#if !defined(_WIN32)
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1) continue;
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
  // Windows needs none of this: its C runtime marks a missing standard handle's
  // number as taken at start, so no file gets it, and it has no such signals.
}

int PrintForOption(const char* program, const char* text) {
  std::fputs(text, stdout);
  const Status flushed = FlushStream(stdout, "standard output");
  if (flushed.ok()) return 0;
  std::fprintf(stderr, "%s: %s\n", program, flushed.message().c_str());
  return 2;
}

}  // namespace rgb565pack
