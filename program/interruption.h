// Interruption: the user's request to stop (Ctrl-C or SIGTERM; on Windows,
// Ctrl-C and Ctrl-Break), turned into a flag that a run looks at between rows,
// so that it can stop cleanly: remove its new files and leave the old ones as
// they were. A run that is never interrupted pays one load of an atomic a row.
//
// CatchInterrupts routes the signals into a flag while it lives; only one may
// live at a time, since a signal handler can reach nothing but a global.
// EndAsInterrupted then ends the process as the signal would have, so that a
// shell sees it (POSIX: the default action, raised again; Windows: status
// STATUS_CONTROL_C_EXIT).
#ifndef RGB565PACK_PROGRAM_INTERRUPTION_H_
#define RGB565PACK_PROGRAM_INTERRUPTION_H_

#include <atomic>

#include "files/status.h"

namespace rgb565pack {

class InterruptFlag {
 public:
  bool raised() const { return signal_.load(std::memory_order_relaxed) != 0; }
  int signal() const { return signal_.load(std::memory_order_relaxed); }
  // Also for tests, which interrupt a run without a signal.
  void Raise(int signal) { signal_.store(signal, std::memory_order_relaxed); }

 private:
  std::atomic<int> signal_{0};
};

class CatchInterrupts {
 public:
  explicit CatchInterrupts(InterruptFlag* flag);
  ~CatchInterrupts();
  CatchInterrupts(const CatchInterrupts&) = delete;
  CatchInterrupts& operator=(const CatchInterrupts&) = delete;
};

// The signal's name for messages: "SIGINT", "SIGTERM", or "Ctrl-C".
const char* InterruptName(int signal);
// What a run that stopped for `signal` returns: "interrupted by SIGINT".
Status InterruptedBy(int signal);

[[noreturn]] void EndAsInterrupted(int signal);

}  // namespace rgb565pack

#endif  // RGB565PACK_PROGRAM_INTERRUPTION_H_
