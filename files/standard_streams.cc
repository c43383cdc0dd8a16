#include "files/standard_streams.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#endif

namespace rgb565pack {

void PrepareStandardStreams() {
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
#endif
  // Windows has neither: its C runtime marks a missing standard handle's number
  // as taken at start, so no file gets it, and it has no SIGPIPE.
}

}  // namespace rgb565pack
